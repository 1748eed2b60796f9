#include "features/collab/view_models/note_chat_view_model.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/ai/models/streamed_response_data.h"
#include "features/ai/services/chat_room_title.h"
#include "features/ai/services/llm_model_service.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/collab/services/note_chat_prompts.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/pdfviewer/repo/pdf_vector_repository.h"
#include "features/pdfviewer/services/exception_text.h"

#include <QJsonArray>

#include <QCoroAsyncGenerator>
#include <QCoroTimer>

#include <chrono>

namespace hl {

using namespace std::chrono_literals;

struct NoteChatViewModel::Request
{
    QString text;
    QString userId;
    QString roomId;
    QString model;
    Way way = Way::Memory;
    quint64 questionId = 0;
    quint64 answerId = 0;
    LlmChatMessageModel question;
    LlmChatMessageModel answer;
    // The answer has ended (streamed whole or failed): it no longer counts as pending.
    bool completed = false;
    // Ended early by a failure of its way; nothing is saved or named.
    bool ended = false;
};

namespace {

QJsonArray referencedNotesOf(const std::optional<ChatResponseWithNotes> &step)
{
    QJsonArray notes;
    if (!step)
        return notes;
    for (const NoteReference &note : step->notes)
        notes.append(QJsonObject{{QStringLiteral("id"), note.id},
                                 {QStringLiteral("title"), note.title},
                                 {QStringLiteral("creator_id"), note.creatorId},
                                 {QStringLiteral("likes_count"), note.likesCount}});
    return notes;
}

LlmChatMessageModel record(const QString &roomId, const QString &userId, const QString &role,
                           const QString &content)
{
    LlmChatMessageModel message;
    message.chatId = roomId;
    message.userId = userId;
    message.role = role;
    message.content = content;
    return message;
}

} // namespace

// Named: a temporary built inside a co_await expression is destroyed twice by g++ 12.
const std::function<void(NoteChatEntry &)> keepNothing;
const std::optional<llm::ChatMessage> noGrounding;

QCoro::Task<void> NoteChatViewModel::_onSubmitted(QString text)
{
    const auto guard = shared_from_this();
    if (text.isEmpty())
        co_return;
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId) {
        printLine(QStringLiteral("User is not logged in"));
        co_return;
    }
    try {
        co_await _ensureChatRoomExists(*userId);
    } catch (...) {
        const QString failure = u"Error: " + exceptionText(std::current_exception());
        printLine(failure);
        Q_EMIT messageBar(failure, 4000, BarTone::Failure);
        co_return;
    }

    auto request = std::make_shared<Request>();
    request->text = text;
    request->userId = *userId;
    request->roomId = m_currentChatRoomId.value_or(QString());
    request->model = m_selectedModel;
    request->questionId = append(NoteChatEntry{.isUser = true, .text = text});
    request->answerId = append(NoteChatEntry{});
    ++m_pendingRequests;
    Q_EMIT changed();
    request->question = record(request->roomId, request->userId, QStringLiteral("Human"), text);

    if (m_isWebSearchMode)
        request->way = Way::Web;
    else if (m_isNoteSearchMode)
        request->way = Way::Note;
    else if (m_isSpaceSearchMode && !m_selectedSpaceIds.isEmpty())
        request->way = Way::Space;
    else if (_isPdfContext())
        request->way = Way::Pdf;
    else
        request->way = Way::Memory;

    try {
        switch (request->way) {
        case Way::Web:
            co_await answerFromWeb(request);
            break;
        case Way::Note:
            co_await answerFromNotes(request);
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
        if (request->ended)
            co_return;
        co_await saveExchange(request);
        // The first exchange shown names the room.
        const bool firstExchange = m_messages.size() >= 2 && m_messages.at(0).id == request->questionId &&
                                   m_messages.at(1).id == request->answerId;
        if (firstExchange)
            co_await _updateChatRoomTitle(chatRoomTitleFrom(m_messages.at(1).text));
    } catch (...) {
        failRequest(request, u"Error: " + exceptionText(std::current_exception()), true);
    }
}

QCoro::Task<void> NoteChatViewModel::answerFromWeb(std::shared_ptr<Request> request)
{
    m_isWebSearchLoading = true;
    m_currentProgress.reset();
    Q_EMIT changed();
    std::optional<UserProfileModel> profile;
    try {
        profile = co_await m_providers.future(usersProvider(request->userId));
    } catch (...) {
        throw AppException(QStringLiteral("User profile not loaded"));
    }
    const QString apiKey = co_await LLMModelService::getApiKey(m_providers, request->model, *profile);

    QString answer;
    std::optional<ChatResponse> urlData;
    QCoro::AsyncGenerator<StreamedResponseData> stream = m_chatService.sendMessageStream(
        apiKey, request->roomId, request->text, request->model, request->userId);
    QCORO_FOREACH(const StreamedResponseData &item, stream)
    {
        if (item.progress) {
            m_currentProgress = item.progress;
            m_isWebSearchLoading = true;
            Q_EMIT changed();
        } else if (item.text) {
            answer += *item.text;
            updateEntry(request->answerId, [&](NoteChatEntry &shown) {
                shown.text = answer;
                shown.urlData = urlData;
            });
        } else if (item.urlData) {
            urlData = item.urlData;
            updateEntry(request->answerId, [&](NoteChatEntry &shown) {
                shown.text = answer;
                shown.urlData = urlData;
            });
        } else if (item.error) {
            failRequest(request, u"Error: " + *item.error, true);
            request->ended = true;
            co_return;
        }
    }
    request->answer = record(request->roomId, request->userId, QStringLiteral("AI"), answer);
    m_isWebSearchLoading = false;
    m_currentProgress.reset();
    endRequest(request);
}

QCoro::Task<void> NoteChatViewModel::answerFromNotes(std::shared_ptr<Request> request)
{
    QCoro::AsyncGenerator<ChatResponseWithNotes> stream =
        m_providers.notifier(noteProvider)
            ->generateNoteBasedResponseStream(request->text, request->userId, request->model,
                                              requireMemory());
    std::optional<ChatResponseWithNotes> last;
    QCORO_FOREACH(const ChatResponseWithNotes &step, stream)
    {
        last = step;
        updateEntry(request->answerId, [&](NoteChatEntry &shown) {
            shown.text = step.ai;
            shown.noteData = step;
        });
    }
    endRequest(request);
    // The note-grounded stream saved the exchange into the memory it was given.
    request->answer =
        record(request->roomId, request->userId, QStringLiteral("AI"), last ? last->ai : QString());
    request->answer.referencedNotes = referencedNotesOf(last);
}

QCoro::Task<void> NoteChatViewModel::answerFromSpaces(std::shared_ptr<Request> request)
{
    try {
        updateEntry(request->answerId, [](NoteChatEntry &shown) {
            shown.text = QStringLiteral("선택된 Space에서 정보를 검색하고 있습니다...");
        });
        std::optional<UserProfileModel> profile;
        try {
            profile = co_await m_providers.future(usersProvider(request->userId));
        } catch (...) {
            throw AppException(QStringLiteral("User profile not loaded"));
        }
        const QString apiKey = co_await LLMModelService::getApiKey(m_providers, request->model, *profile);
        const std::shared_ptr<SpaceVectorStoreService> spaces =
            m_providers.read(spaceVectorStoreServiceProvider);
        const QList<QJsonObject> hits = co_await spaces->searchWithMultipleQueries(
            request->text, m_selectedSpaceIds, apiKey, request->model);

        QString answer;
        if (hits.isEmpty()) {
            updateEntry(request->answerId, [](NoteChatEntry &shown) {
                shown.text = QStringLiteral(
                    "선택된 Space에서 관련 정보를 찾을 수 없습니다. 일반 대화 모드로 답변드리겠습니다.");
            });
            answer = co_await streamInConversation(request, noGrounding, keepNothing);
        } else {
            const std::function<void(NoteChatEntry &)> keepHits = [hits](NoteChatEntry &shown) {
                shown.spaceData = hits;
            };
            const llm::ChatMessage grounding =
                llm::ChatMessage::system(NoteChatPrompts::spaceSystemPrompt(request->text, hits));
            answer = co_await streamInConversation(request, grounding, keepHits);
        }
        finishWithMemory(request, answer);
    } catch (...) {
        failRequest(request, u"Space 검색 중 오류가 발생했습니다: " + exceptionText(std::current_exception()),
                    false);
        request->ended = true;
    }
}

QCoro::Task<void> NoteChatViewModel::answerFromPdf(std::shared_ptr<Request> request)
{
    try {
        updateEntry(request->answerId, [](NoteChatEntry &shown) {
            shown.text = QStringLiteral("PDF 문서에서 관련 정보를 검색하고 있습니다...");
        });
        const std::shared_ptr<PdfVectorRepository> pdfs = m_providers.read(pdfVectorRepositoryProvider);
        const QList<QJsonObject> chunks =
            co_await pdfs->searchSimilarContent(m_pdfId.value_or(QString()), request->text);

        QString answer;
        if (chunks.isEmpty()) {
            updateEntry(request->answerId, [](NoteChatEntry &shown) {
                shown.text = QStringLiteral(
                    "PDF 문서에서 관련 정보를 찾을 수 없습니다. 일반 대화 모드로 답변드리겠습니다.");
            });
            answer = co_await streamInConversation(request, noGrounding, keepNothing);
        } else {
            const QJsonValue name = m_currentPdf ? m_currentPdf->value(u"file_name") : QJsonValue();
            const QString fileName = name.isString() ? name.toString() : QStringLiteral("Unknown");
            const std::function<void(NoteChatEntry &)> keepChunks = [chunks](NoteChatEntry &shown) {
                shown.pdfData = chunks;
            };
            const llm::ChatMessage grounding =
                llm::ChatMessage::system(NoteChatPrompts::pdfSystemPrompt(fileName, chunks));
            answer = co_await streamInConversation(request, grounding, keepChunks);
        }
        finishWithMemory(request, answer);
    } catch (...) {
        failRequest(request, u"PDF 검색 중 오류가 발생했습니다: " + exceptionText(std::current_exception()),
                    false);
        request->ended = true;
    }
}

QCoro::Task<QString> NoteChatViewModel::streamInConversation(std::shared_ptr<Request> request,
                                                             std::optional<llm::ChatMessage> grounding,
                                                             std::function<void(NoteChatEntry &)> keep)
{
    QList<llm::ChatMessage> messages;
    if (grounding)
        messages.append(*grounding);
    messages.append(history());
    messages.append(llm::ChatMessage::human(request->text));
    co_return co_await streamAnswer(request, messages, keep);
}

void NoteChatViewModel::finishWithMemory(const std::shared_ptr<Request> &request, const QString &answer)
{
    endRequest(request);
    request->answer = record(request->roomId, request->userId, QStringLiteral("AI"), answer);
    requireMemory()->saveContext({{QStringLiteral("input"), request->text}},
                                 {{QStringLiteral("output"), answer}});
}

QCoro::Task<void> NoteChatViewModel::answerFromMemory(std::shared_ptr<Request> request)
{
    printLine(QStringLiteral("🤖 Using memory-based mode for chat"));
    QList<llm::ChatMessage> messages = history();
    messages.append(llm::ChatMessage::human(request->text));
    printLine(u"📝 Sending " + QString::number(messages.size()) + u" messages to AI model");
    printLine(u"📄 First message preview: " + messages.constFirst().content().left(200) + u"...");
    const QString answer = co_await streamAnswer(request, messages, keepNothing);
    finishWithMemory(request, answer);
    printLine(u"✅ AI response generated: " + answer.left(100) + u"...");
}

QCoro::Task<QString> NoteChatViewModel::streamAnswer(std::shared_ptr<Request> request,
                                                     QList<llm::ChatMessage> messages,
                                                     std::function<void(NoteChatEntry &)> keep)
{
    const std::shared_ptr<llm::ChatModel> chat = requireChat();
    QString answer;
    QCoro::AsyncGenerator<QString> pieces = chat->stream(messages);
    QCORO_FOREACH(const QString &piece, pieces)
    {
        answer += piece;
        updateEntry(request->answerId, [&](NoteChatEntry &shown) {
            shown.text = answer;
            if (keep)
                keep(shown);
        });
    }
    co_return answer;
}

QCoro::Task<void> NoteChatViewModel::saveExchange(std::shared_ptr<Request> request)
{
    // The web-search service keeps the messages of its own exchanges.
    if (m_isWebSearchMode)
        co_return;
    co_await m_providers.notifier(llmChatMessagesProvider)->addMessage(request->question);
    // Apart in time, so that the stored question sorts before its answer.
    co_await QCoro::sleepFor(10ms);
    co_await m_providers.notifier(llmChatMessagesProvider)->addMessage(request->answer);
}

void NoteChatViewModel::endRequest(const std::shared_ptr<Request> &request)
{
    if (!request->completed) {
        request->completed = true;
        --m_pendingRequests;
    }
    Q_EMIT changed();
}

void NoteChatViewModel::failRequest(const std::shared_ptr<Request> &request, const QString &answer,
                                    bool showBar)
{
    updateEntry(request->answerId,
                [&](NoteChatEntry &shown) { shown = NoteChatEntry{.id = shown.id, .text = answer}; });
    if (request->way == Way::Web) {
        m_isWebSearchLoading = false;
        m_currentProgress.reset();
    }
    endRequest(request);
    if (showBar)
        Q_EMIT messageBar(answer, 4000, BarTone::Failure);
}

} // namespace hl
