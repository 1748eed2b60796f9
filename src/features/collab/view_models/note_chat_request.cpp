/*
 * Takes one submitted message from an opened request to a saved exchange. _onSubmitted opens the
 * request, settles the way of answering once, and answerBy passes it on. Web and note answers are
 * left to the conversation, while space, PDF and memory answers are put together here. Failures of
 * the space and PDF ways are reported on the spot and mark the request as ended; those of the
 * other ways travel up to _onSubmitted.
 */
#include "features/collab/view_models/note_chat_view_model.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/collab/services/note_chat_prompts.h"
#include "features/notes/view_models/pdf_library_reader.h"

namespace hl {

namespace {

// Named: a temporary built inside a co_await expression is destroyed twice by g++ 12.
const ChatConversation::Show showText;
const std::optional<llm::ChatMessage> noGrounding;

} // namespace

QCoro::Task<void> NoteChatViewModel::_onSubmitted(QString text)
{
    // Keeps the view model alive across every suspension, also for the callback below that
    // captures this. The answering methods take no guard of their own, because they are awaited
    // from here.
    const auto guard = shared_from_this();
    const std::shared_ptr<ChatRequest> request = co_await m_conversation->openRequest(
        text,
        {.title = QStringLiteral("New Chat"), .created = {}, .failed = [this](std::exception_ptr error) {
             printWarning(u"Error creating chat room: " + errorText(error));
             Q_EMIT messageBar(Notice::failure(ChatConversation::requestFailedText), 4000);
             return false;
         }});
    if (!request)
        co_return;
    // The context only supplies the fallback: PDF when one is on display, plain memory otherwise.
    // The result is held in a local, so switching modes during the answer does not redirect this
    // request.
    const Way way = m_conversation->wayOr(_isPdfContext() ? Way::Pdf : Way::Memory);

    try {
        co_await answerBy(request, way);
        // A way that handled its own failure returns normally, so this flag is what keeps a failed
        // exchange from being saved or naming the room.
        if (request->ended)
            co_return;
        co_await m_conversation->saveExchange(request);
        co_await m_conversation->nameRoomAfterFirstExchange(request);
    } catch (...) {
        m_conversation->failRequest(request, std::current_exception(), true);
    }
}

QCoro::Task<void> NoteChatViewModel::answerBy(std::shared_ptr<ChatRequest> request, Way way)
{
    switch (way) {
    case Way::Web:
        co_await m_conversation->answerFromWeb(request);
        break;
    case Way::Note:
        co_await m_conversation->answerFromNotes(request);
        break;
    case Way::Space:
        co_await answerFromSpaces(request);
        break;
    case Way::Pdf:
        co_await answerFromPdf(request);
        break;
    case Way::Memory:
        co_await answerFromMemory(request);
        break;
    }
}

QCoro::Task<void> NoteChatViewModel::answerFromSpaces(std::shared_ptr<ChatRequest> request)
{
    try {
        // Captures the question by value, so the prompt builder does not depend on the request
        // staying alive.
        const std::function<QString(const QList<QJsonObject> &)> grounding =
            [text = request->text](const QList<QJsonObject> &hits) {
                return NoteChatPrompts::spaceSystemPrompt(text, hits);
            };
        co_await m_conversation->answerFromSpaces(request, grounding);
    } catch (...) {
        printWarning(u"Space search failed: " + errorText(std::current_exception()));
        m_conversation->failRequest(request, QStringLiteral("Space 검색 중 오류가 발생했습니다."), false);
        // The exception stops here, so _onSubmitted learns of the failure only through this flag.
        request->ended = true;
    }
}

QCoro::Task<void> NoteChatViewModel::answerFromPdf(std::shared_ptr<ChatRequest> request)
{
    try {
        m_conversation->updateEntry(request->answerId, [](ChatEntry &shown) {
            shown.text = QStringLiteral("PDF 문서에서 관련 정보를 검색하고 있습니다...");
        });
        const PdfLibraryReader pdfs(m_providers);
        const QList<QJsonObject> chunks =
            co_await pdfs.searchSimilarContent(m_pdfId.value_or(QString()), request->text);

        QString answer;
        // Without matching chunks the question still gets an answer, but with no grounding message
        // and no sources attached to the entry.
        if (chunks.isEmpty()) {
            m_conversation->updateEntry(request->answerId, [](ChatEntry &shown) {
                shown.text = QStringLiteral(
                    "PDF 문서에서 관련 정보를 찾을 수 없습니다. 일반 대화 모드로 답변드리겠습니다.");
            });
            answer = co_await m_conversation->streamInConversation(request, noGrounding, showText);
        } else {
            // A PDF that is not loaded, or a row whose name is not a string, still gives a usable
            // prompt under the name "Unknown".
            const QJsonValue name = m_currentPdf ? m_currentPdf->value(u"file_name") : QJsonValue();
            const QString fileName = name.isString() ? name.toString() : QStringLiteral("Unknown");
            // Holds its own copy of the chunks and writes them together with the text, so the
            // sources appear with the answer they support.
            const ChatConversation::Show showChunks = [chunks](ChatEntry &shown, const QString &text) {
                shown.text = text;
                shown.pdfData = chunks;
            };
            const std::optional<llm::ChatMessage> grounding =
                llm::ChatMessage::system(NoteChatPrompts::pdfSystemPrompt(fileName, chunks));
            answer = co_await m_conversation->streamInConversation(request, grounding, showChunks);
        }
        m_conversation->finishWithMemory(request, answer);
    } catch (...) {
        printWarning(u"PDF search failed: " + errorText(std::current_exception()));
        m_conversation->failRequest(request, QStringLiteral("PDF 검색 중 오류가 발생했습니다."), false);
        request->ended = true;
    }
}

// Has no catch of its own: an error reaches _onSubmitted, which fails the request.
QCoro::Task<void> NoteChatViewModel::answerFromMemory(std::shared_ptr<ChatRequest> request)
{
    printLine(QStringLiteral("🤖 Using memory-based mode for chat"));
    QList<llm::ChatMessage> messages = m_conversation->requireMemory()->messages();
    // The question joins only this local list. The conversation's memory is handed the exchange by
    // finishWithMemory once the answer is complete, so a failed stream does not get that far. It
    // also means the list is not empty when its first message is logged.
    messages.append(llm::ChatMessage::human(request->text));
    printLine(u"📝 Sending " + QString::number(messages.size()) + u" messages to AI model");
    printLine(u"📄 First message preview: " + messages.constFirst().content().left(200) + u"...");
    const QString answer = co_await m_conversation->streamAnswer(request, messages, showText);
    m_conversation->finishWithMemory(request, answer);
    printLine(u"✅ AI response generated: " + answer.left(100) + u"...");
}

} // namespace hl
