/*
 * Runs a NoteChatViewModel through whole questions against a local backend and three fake servers:
 * one for the chat model, one for embeddings, one for web chat. init() starts the servers, points
 * the shared endpoints at them and signs a new account in; cleanup() takes this down in the
 * opposite direction, the panel first and the servers last. A typical test opens a panel with
 * start(), queues what the servers will answer, sends a question with ask() and then compares four
 * things: the shown entries, the request the server received, the rows in the backend and the
 * panel's memory. Scripts have to be queued before the question that uses them, and a mode has to
 * be switched after start().
 */
#include "base/state/provider_container.h"
#include "features/ai/services/chat_service.h"
#include "features/collab/services/note_chat_prompts.h"
#include "features/collab/view_models/note_chat_view_model.h"
#include "features/notes/repo/pdf_vector_repository.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/web_chat_fake/fake_web_chat_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using hl::ChatConversation;
using hl::ChatEntry;
using hl::NoteChatViewModel;
using hl::test::ChatScript;
using hl::test::LocalBackend;
using hl::test::RecordedRequest;
using hl::test::WebChatScript;

namespace {

// Serves both as the stored OpenRouter key and as the key the fake model server is told to expect,
// so the two sides cannot drift apart.
const QString routerKey = QStringLiteral("sk-router");

// Gives the contents of the sent messages in their order, without their roles. A request with no
// "messages" array gives an empty list, and a content that is not a JSON string gives an empty
// entry, so either shows up as a mismatch in the comparison.
QStringList messageTexts(const RecordedRequest &request)
{
    QStringList texts;
    for (const QJsonValue &message : request.json().value(u"messages").toArray())
        texts.append(message.toObject().value(u"content").toString());
    return texts;
}

// Questions and answers come in one list, in the order the panel holds them. For a single
// question, index 0 is the question and index 1 its answer.
QStringList entryTexts(const NoteChatViewModel &model)
{
    QStringList texts;
    for (const ChatEntry &entry : model.messages())
        texts.append(entry.text);
    return texts;
}

// What a failure row sets up before its one message.
enum class Failing { WebErrorItem, PdfSearch, SpaceKey, ModelError };

} // namespace

// Lets the enum be a column of a data-driven test, since addColumn() and QFETCH go through Qt's
// meta-type system. The macro specializes a Qt template, so it has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Failing)

class NoteChatPipelineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the account, scripts or stored messages of the row before it.
    void init()
    {
        // storedMessages() reads its table without a filter, so the row counts the tests expect
        // depend on starting from a reset backend.
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openrouter"), routerKey);
        // Searching and storing PDFs goes to the OpenAI endpoint, chat to OpenRouter, so both
        // services need a key even though a test may use just one of them.
        hl::test::setBackendKey(QStringLiteral("openai"), QStringLiteral("sk-embeddings"));
        m_model = std::make_unique<hl::test::FakeOpenAIServer>(QStringLiteral("/api/v1"));
        m_model->setExpectedKey(routerKey);
        m_embeddings = std::make_unique<hl::test::FakeEmbeddingsServer>();
        m_web = std::make_unique<hl::test::FakeWebChatServer>();
        // The address of a fake server is known only once it exists, so the endpoints are set
        // after the servers are made.
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenRouter, m_model->baseUrl());
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, m_embeddings->baseUrl());
        m_session = std::make_unique<hl::test::AppSession>();
        // The lambda holds a copy of the address and not the server itself, so a later call does
        // not reach into m_web after cleanup() has released it.
        hl::test::providers().overrideWith(hl::webChatBaseUrlProvider,
                                           [url = m_web->baseUrl()](hl::Ref &) { return url; });
        // The account has to exist before it can sign in. Its id is kept because tests insert rows
        // for this user by SQL and compare the id with what the panel sends and stores.
        m_userId = hl::test::createAccount(QStringLiteral("asker@example.com"), QStringLiteral("asker"));
        m_session->signIn(QStringLiteral("asker@example.com"));
    }

    void cleanup()
    {
        // The panel is let go before the session it works in, and the servers stay up until both
        // are gone.
        m_panel.reset();
        m_session.reset();

        // Undone while the servers still exist. The endpoints object is shared through the
        // providers, so without this it would keep pointing at addresses nobody answers once the
        // servers are released.
        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
        hl::test::clearBackendKeys();
        m_web.reset();
        m_embeddings.reset();
        m_model.reset();
    }

    // A panel without note or PDF answers from its memory: the general banner, then the question.
    void memoryChatAnswersSavesAndNamesTheRoom()
    {
        start({}, {});
        QCOMPARE(m_panel->_getContextDisplayName(), QStringLiteral("No Context"));
        // The answer arrives in two pieces that have to be joined without a gap or an extra blank.
        // The line break inside it is there for the title check further down.
        m_model->queueScript(ChatScript().text("Hello ").text("there,\nfriend"));

        ask(QStringLiteral("Hi?"));

        QCOMPARE(entryTexts(*m_panel), QStringList({"Hi?", "Hello there,\nfriend"}));
        QVERIFY(m_panel->isAnswerComplete());
        QCOMPARE(
            messageTexts(m_model->lastRequest()),
            QStringList({hl::NoteChatPrompts::contextInput(), hl::NoteChatPrompts::generalBanner(), "Hi?"}));
        // The backend names the two sides "Human" and "AI", and the stored answer keeps its line
        // break.
        QCOMPARE(storedMessages(), QList<QStringList>({{"Human", "Hi?"}, {"AI", "Hello there,\nfriend"}}));
        // The same answer, with the line break turned into a blank, becomes the room's title.
        QCOMPARE(roomTitle(), QStringLiteral("Hello there, friend"));
        // Two entries for the context pair the memory begins with, plus the question and its
        // answer, make 4.
        QCOMPARE(m_panel->memoryHistory().size(), 4);
    }

    // A panel that cannot read its note, or start its model, says so when it starts instead of
    // answering as if nothing were missing.
    void aPanelThatCannotStartSaysWhy_data()
    {
        QTest::addColumn<bool>("noteRefused");
        QTest::addColumn<QString>("lead");
        QTest::newRow("note refused") << true << NoteChatViewModel::contextNotLoadedText;
        QTest::newRow("no model key") << false << NoteChatViewModel::chatNotStartedText;
    }

    // Builds the panel by hand instead of through the start() helper: the spy has to be connected
    // between construction and the view model's own start(), and the helper also insists on a chat
    // model, which the row without a key cannot have.
    void aPanelThatCannotStartSaysWhy()
    {
        QFETCH(bool, noteRefused);
        QFETCH(QString, lead);
        // The note is stored for both rows and before anything is taken away. In the row without a
        // model key the note can thus be read, and the key is the one thing missing.
        const QString noteId = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.notes (creator_id, title, content) "
                           "values ($1::uuid, '곁의 노트', '[{\"insert\":\"본문\\n\"}]') returning id"),
            {m_userId});
        // The optional lets one row take the refusal and the other do without it. It is declared
        // outside the if so that the refusal object lives until the test ends; inside the branch
        // it would be destroyed before the panel starts.
        std::optional<hl::test::RefusedPrivilege> refused;
        if (noteRefused)
            refused.emplace(QStringLiteral("select"), QStringLiteral("public.notes"));
        else
            hl::test::clearBackendKeys();
        m_panel = std::make_shared<NoteChatViewModel>(hl::test::providers(), noteId, std::nullopt);
        QSignalSpy bars(m_panel.get(), &NoteChatViewModel::messageBar);
        hl::test::waitFor(m_panel->start(), 20000);
        // Checked before first() is called below, because taking the first element of an empty
        // list is not allowed.
        QVERIFY(!bars.isEmpty());
        const auto told = bars.first().first().value<hl::Notice>();
        // Compares just the beginning, so the notice may go on after the lead. The full text is
        // printed if the check fails.
        QVERIFY2(told.text.startsWith(lead), qPrintable(told.text));
        QCOMPARE(told.severity, hl::Severity::Failure);
    }

    // Two PDFs are stored; the panel on one of them answers only from that one's chunks.
    void pdfModeAnswersFromTheChosenPdfOnly()
    {
        // Both texts say that roses need water in summer, so the question fits either PDF. The
        // words "every morning" and "tulips" are what tells the two apart in the checks below.
        const QString chosen = storePdf(QStringLiteral("정원 안내서.pdf"),
                                        QStringLiteral("Roses need water every morning in summer."));
        storePdf(QStringLiteral("other.pdf"),
                 QStringLiteral("Roses need water and tulips need shade in summer."));
        start({}, chosen);
        QVERIFY(m_panel->_isPdfContext());
        QCOMPARE(m_panel->_getContextDisplayName(), QStringLiteral("정원 안내서.pdf"));
        m_model->queueScript(ChatScript().text("Every morning."));

        ask(QStringLiteral("When do roses need water in summer?"));

        const ChatEntry answer = m_panel->messages().at(1);
        QCOMPARE(answer.text, QStringLiteral("Every morning."));
        // The answer carries the chunks it rests on. This has to be checked before the loop, which
        // would pass without testing anything on an empty list and must not dereference a missing
        // one.
        QVERIFY(answer.pdfData && !answer.pdfData->isEmpty());
        for (const QJsonObject &chunk : *answer.pdfData) {
            QVERIFY2(chunk.value(u"content").toString().contains(u"every morning"),
                     qPrintable(chunk.value(u"content").toString()));
        }
        // In PDF mode the first message holds the instructions with the file name and the found
        // chunks. The context message, the PDF banner and at last the question follow.
        const QStringList sent = messageTexts(m_model->lastRequest());
        QVERIFY(sent.first().startsWith(u"[Instructions: PDF Document Analysis Mode]"));
        QVERIFY(sent.first().contains(u"\"정원 안내서.pdf\""));
        // pdfChunks() prints the stored index plus one, so the chunk with index 0 is headed 청크 1.
        QVERIFY(sent.first().contains(u"📄 PDF: 정원 안내서.pdf\n📖 청크 1:\n"));
        QVERIFY(!sent.first().contains(u"tulips"));
        QCOMPARE(sent.at(1), hl::NoteChatPrompts::contextInput());
        QVERIFY(sent.at(2).startsWith(u"📚 **PDF Assistant Mode**"));
        QCOMPARE(sent.last(), QStringLiteral("When do roses need water in summer?"));
        QCOMPARE(storedMessages().size(), 2);
        // The chunks travel in the request but do not stay in the memory: it holds the context
        // pair and this question with its answer, 4 entries as in a chat without a PDF.
        QCOMPARE(m_panel->memoryHistory().size(), 4);
    }

    // Note search hands the question to the note-grounded stream and stores the notes it used.
    void noteSearchAnswersFromNotesAndStoresThem()
    {
        const QString noteId = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.notes (title, content, creator_id) values ('garden plan', "
                           "'[{\"insert\": \"Plant roses\\n\"}]'::jsonb, $1) returning id"),
            {m_userId});
        start(noteId, {});
        QCOMPARE(m_panel->_getContextDisplayName(), QStringLiteral("garden plan"));
        toggle(&NoteChatViewModel::_toggleNoteSearchMode);
        // One question in note search takes three replies from the model, in this order: the
        // keywords as JSON, a line that begins with the id of a found note, and the answer's text.
        // Changing the order of these scripts would hand a step a reply it cannot read.
        m_model->queueScript(ChatScript().text(R"({"keywords": ["garden"]})"));
        m_model->queueScript(ChatScript().text(noteId + QStringLiteral(",9,best")));
        m_model->queueScript(ChatScript().text("Plant ").text("roses."));

        ask(QStringLiteral("What is in my garden plan?"));

        const ChatEntry answer = m_panel->messages().at(1);
        QCOMPARE(answer.text, QStringLiteral("Plant roses."));
        QVERIFY(answer.noteData);
        QCOMPARE(answer.noteData->notes.size(), 1);
        QCOMPARE(answer.noteData->notes.first().id, noteId);
        // coalesce() turns a missing list into an empty string, so the question's row can be read
        // like the answer's. Sorting by time puts the question at index 0 and the answer at index
        // 1.
        const QList<QStringList> rows = LocalBackend::instance().sql(QStringLiteral(
            "select role, content, coalesce(referenced_notes::text, '') from public.llm_chat_messages "
            "order by created_at"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).value(1), QStringLiteral("Plant roses."));
        // Text that is not a JSON array gives an empty array here, so a badly stored value fails
        // at the size check and not at first().
        const QJsonArray notes = QJsonDocument::fromJson(rows.at(1).value(2).toUtf8()).array();
        QCOMPARE(notes.size(), 1);
        const QJsonObject stored = notes.first().toObject();
        QCOMPARE(stored.value(u"id").toString(), noteId);
        QCOMPARE(stored.value(u"title").toString(), QStringLiteral("garden plan"));
        QCOMPARE(stored.value(u"creator_id").toString(), m_userId);
        // Checks just that the field was stored, not its value, as the inserted note sets no like
        // count.
        QVERIFY(stored.contains(u"likes_count"));
    }

    // Web search streams the service's steps, sources and text; the service keeps its own messages.
    void webSearchStreamsFromTheServiceAndSavesNothing()
    {
        start({}, {});
        toggle(&NoteChatViewModel::_toggleWebSearchMode);
        QVERIFY(m_panel->isWebSearchMode());
        // The script plays a full run of the service: a progress step, the sources, the text in
        // two pieces and the closing item. The panel has to gather these into one entry.
        m_web->setScript(WebChatScript()
                             .progress({{"action", "web_search"}, {"description", "검색 중"}})
                             .urls({{"referenced_urls",
                                     QJsonArray{QJsonObject{{"title", "Roses"},
                                                            {"url", "https://www.roses.example/care"}}}},
                                    {"search_result_urls", QJsonArray{}}})
                             .text("Water ")
                             .text("daily.")
                             .done());

        ask(QStringLiteral("How often?"));

        const ChatEntry answer = m_panel->messages().at(1);
        QCOMPARE(answer.text, QStringLiteral("Water daily."));
        QVERIFY(answer.urlData);
        QCOMPARE(answer.urlData->referencedUrls.first().url,
                 QStringLiteral("https://www.roses.example/care"));
        // Loading state and progress belong to the running stream, so both must be gone once the
        // answer is complete; the "web_search" step above would otherwise stay on show.
        QVERIFY(!m_panel->isWebSearchLoading());
        QVERIFY(!m_panel->currentProgress());
        const QJsonObject sent = m_web->lastRequest().json();
        QCOMPARE(sent.value(u"user_id").toString(), m_userId);
        // The request names the room, so the panel must have one before it calls the service.
        QCOMPARE(sent.value(u"chat_id").toString(), m_panel->currentChatRoomId().value_or(QString()));
        QVERIFY(storedMessages().isEmpty());
        // The panel stores no messages here, yet the room still gets its title from the answer.
        QCOMPARE(roomTitle(), QStringLiteral("Water daily."));
        QCOMPARE(m_panel->memoryHistory().size(), 2); // the context pair only
    }

    // Space mode with an empty picker choice is not space search: the PDF (or memory) answers.
    void spaceModeWithoutSpacesFallsThrough()
    {
        start({}, {});
        // An empty list and no list at all are two ways to choose nothing. The check between the
        // calls makes sure the second one also begins with the mode switched off, so it cannot
        // pass merely by switching it back.
        toggleSpaces(QStringList{});
        QVERIFY(!m_panel->isSpaceSearchMode());
        toggleSpaces(std::nullopt);
        QVERIFY(!m_panel->isSpaceSearchMode());
        m_model->queueScript(ChatScript().text("From memory."));
        ask(QStringLiteral("Anything?"));
        QCOMPARE(m_panel->messages().at(1).text, QStringLiteral("From memory."));
    }

    void failuresAreShownAndNotSaved_data()
    {
        // "answerStart" is the text shown in place of an answer, and "bar" says whether a notice
        // is expected as well. The two search failures are told in the answer alone.
        QTest::addColumn<Failing>("failing");
        QTest::addColumn<QString>("answerStart");
        QTest::addColumn<bool>("bar");

        QTest::newRow("error item of the web stream")
            << Failing::WebErrorItem << "Error: quota exceeded" << true;
        // A failure of the request itself says so in the product's words; its detail is for the log.
        QTest::newRow("PDF search fails")
            << Failing::PdfSearch << "PDF 검색 중 오류가 발생했습니다." << false;
        QTest::newRow("space key lookup fails")
            << Failing::SpaceKey << "Space 검색 중 오류가 발생했습니다." << false;
        // The model has already sent "Par" when it fails; the fixed text has to replace that piece
        // and not follow it.
        QTest::newRow("the model fails mid-answer")
            << Failing::ModelError << ChatConversation::requestFailedText << true;
    }

    void failuresAreShownAndNotSaved()
    {
        QFETCH(Failing, failing);
        QFETCH(QString, answerStart);
        QFETCH(bool, bar);

        // Only the PDF row needs a file. It is stored here, before the switch makes the embeddings
        // server refuse, so that the refusal meets the search and not the storing.
        const std::optional<QString> pdfId =
            failing == Failing::PdfSearch ? std::optional<QString>(storePdf(
                                                QStringLiteral("a.pdf"), QStringLiteral("Roses in summer.")))
                                          : std::nullopt;
        // Comes before the switch because start() requires a working chat model, while one of the
        // cases removes the model's key.
        start({}, pdfId);
        switch (failing) {
        case Failing::WebErrorItem:
            toggle(&NoteChatViewModel::_toggleWebSearchMode);
            // The error arrives after some text. The expected answer begins with "Error:", so
            // "Half" must not remain in front of it.
            m_web->setScript(WebChatScript().text("Half").error("quota exceeded").done());
            break;
        case Failing::PdfSearch:
            m_embeddings->refuse(500, QStringLiteral("overloaded"));
            break;
        case Failing::SpaceKey:
            // The mode is switched on while the key is still there and the key is emptied
            // afterwards, so the failure happens during the question and not during the switch.
            toggleSpaces(QStringList{QStringLiteral("space-1")});
            hl::test::setBackendKey(QStringLiteral("openrouter"), QString());
            break;
        case Failing::ModelError:
            m_model->queueScript(ChatScript().text("Par").error("overloaded"));
            break;
        }
        // Connected after the set-up, so that a notice sent while the panel starts or changes its
        // mode does not count towards the expected number.
        QSignalSpy bars(m_panel.get(), &NoteChatViewModel::messageBar);

        ask(QStringLiteral("Question?"));

        QCOMPARE(m_panel->messages().size(), 2);
        QCOMPARE(m_panel->messages().at(0).text, QStringLiteral("Question?"));
        const ChatEntry answer = m_panel->messages().at(1);
        QVERIFY2(answer.text.startsWith(answerStart), qPrintable(answer.text));
        // The web row fixes just the beginning of the text. In the other rows nothing may follow
        // the expected text.
        if (failing != Failing::WebErrorItem)
            QCOMPARE(answer.text, answerStart);
        QVERIFY(!answer.urlData && !answer.pdfData && !answer.noteData);
        QVERIFY(m_panel->isAnswerComplete());
        QVERIFY(!m_panel->isWebSearchLoading());
        // Exactly one notice or none: a failure told twice would fail here too.
        QCOMPARE(bars.size(), bar ? 1 : 0);
        if (bar) {
            const auto told = bars.first().first().value<hl::Notice>();
            QCOMPARE(told.text, answer.text);
            QCOMPARE(told.severity, hl::Severity::Failure);
        }
        // The question is not stored either, so a failed exchange leaves no half pair in the room.
        QVERIFY(storedMessages().isEmpty());
        // The room exists, but it keeps its first title, since the text of a failure must not
        // become one.
        QCOMPARE(roomTitle(), QStringLiteral("New Chat"));
    }

    // A second message sent while the first answer streams gets its own answer; neither writes into
    // the other's.
    void overlappingRequestsKeepTheirOwnAnswers()
    {
        start({}, {});
        // hold() stops this stream after "first " until releaseHold() is called, which gives the
        // test time to send the second question in between.
        m_model->queueScript(ChatScript().text("first ").hold().text("answer"));
        m_model->queueScript(ChatScript().text("second answer"));

        // Shared with the coroutine, so the flag stays valid even if a failed check ends the test
        // while the first answer is still open.
        auto first = std::make_shared<bool>(false);
        // Panel and flag are passed as parameters because a coroutine keeps its parameters in its
        // own frame. Captures would live in the temporary lambda object, which is gone after this
        // statement while the coroutine still waits.
        [](std::shared_ptr<NoteChatViewModel> panel, std::shared_ptr<bool> done) -> QCoro::Task<void> {
            co_await panel->_onSubmitted(QStringLiteral("one"));
            *done = true;
        }(m_panel, first);
        // Waiting for the first piece also makes sure that the first request has taken the first
        // script before the second question is sent. The macro runs the event loop, without which
        // nothing would stream.
        QTRY_COMPARE_WITH_TIMEOUT(entryTexts(*m_panel), QStringList({"one", "first "}), 10000);
        QVERIFY(!m_panel->isAnswerComplete());

        // Returns when the second answer is done, although the first is still held.
        ask(QStringLiteral("two"));
        QCOMPARE(entryTexts(*m_panel), QStringList({"one", "first ", "two", "second answer"}));
        QVERIFY(!m_panel->isAnswerComplete()); // the first still streams

        m_model->releaseHold();
        QTRY_VERIFY_WITH_TIMEOUT(*first, 10000);
        // The late piece "answer" has to land in the second entry. Written to the newest entry
        // instead, it would give "second answeranswer".
        QCOMPARE(entryTexts(*m_panel), QStringList({"one", "first answer", "two", "second answer"}));
        QVERIFY(m_panel->isAnswerComplete());
        // Both exchanges are saved in full, two rows each.
        QCOMPARE(storedMessages().size(), 4);
    }

    // A stored room reopens with its sources and its pairs in the memory; a second question in a row
    // replaces the first.
    void aPickedRoomRestoresMessagesAndMemory()
    {
        start({}, {});
        m_model->queueScript(ChatScript().text("A1"));
        ask(QStringLiteral("Q1"));
        const QString roomId = m_panel->currentChatRoomId().value_or(QString());
        // The rows lie one and two minutes ahead, so they sort behind the pair just saved.
        // "lonely" never gets an answer, as the next row is again a question.
        LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.llm_chat_messages (chat_id, user_id, role, content, created_at) values "
                "($1, $2, 'Human', 'lonely', now() + interval '1 minute'), "
                "($1, $2, 'Human', 'Q2', now() + interval '2 minutes')"),
            {roomId, m_userId});
        // Three minutes ahead, so this answer follows 'Q2'. Its source has no snippet, which is
        // checked after reopening.
        LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.llm_chat_messages (chat_id, user_id, role, content, "
                "referenced_urls, created_at) values ($1, $2, 'AI', 'A2', "
                "'[{\"title\": \"T\", \"url\": \"https://a.example\"}]'::jsonb, now() + interval '3 "
                "minutes')"),
            {roomId, m_userId});
        // Empties the panel first, so what appears after the pick can come only from the stored
        // room.
        m_panel->_startNewChat();
        QVERIFY(m_panel->messages().isEmpty());
        QVERIFY(!m_panel->currentChatRoomId());

        hl::test::waitFor(m_panel->_selectExistingChatRoom(roomId));

        QCOMPARE(entryTexts(*m_panel), QStringList({"Q1", "A1", "lonely", "Q2", "A2"}));
        const ChatEntry last = m_panel->messages().last();
        QVERIFY(last.urlData);
        QCOMPARE(last.urlData->referencedUrls.first().url, QStringLiteral("https://a.example"));
        // A field missing from the stored source is read as an empty string.
        QCOMPARE(last.urlData->referencedUrls.first().snippet, QString());
        QList<QString> memory;
        for (const hl::llm::ChatMessage &message : m_panel->memoryHistory())
            memory.append(message.content());
        // mid(2) skips the context pair. All five messages are shown, but the memory takes whole
        // pairs: 'Q2' replaces the unanswered 'lonely', which leaves two questions with their
        // answers.
        QCOMPARE(memory.mid(2), QList<QString>({"Q1", "A1", "Q2", "A2"}));

        // Asking again in a stored room does not rename it.
        m_model->queueScript(ChatScript().text("A3"));
        ask(QStringLiteral("Q3"));
        // The title still comes from the first answer. Renaming after each answer would give "A3".
        QCOMPARE(roomTitle(), QStringLiteral("A1"));
    }

    // A note an answer rested on may since have been deleted: the room still opens, with the notes
    // that are left.
    void aRoomWhoseNoteWasDeletedStillOpens()
    {
        start({}, {});
        m_model->queueScript(ChatScript().text("A1"));
        ask(QStringLiteral("Q1"));
        const QString roomId = m_panel->currentChatRoomId().value_or(QString());
        const QString kept = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.notes (title, content, creator_id) values ('kept', "
                           "'[{\"insert\": \"still here\\n\"}]'::jsonb, $1) returning id"),
            {m_userId});
        // Well formed as an id, but this test stores no note under it.
        const QString gone = QStringLiteral("00000000-0000-4000-8000-00000000dead");
        // The lost note is listed before the kept one, so a reader that gives up at the first miss
        // would lose both. The ::text casts are needed because jsonb_build_object() takes
        // arguments of any type, which leaves PostgreSQL unable to tell the type of a bare
        // parameter.
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content, "
                           "referenced_notes, created_at) values ($1, $2, 'AI', 'A2', "
                           "jsonb_build_array(jsonb_build_object('id', $3::text), "
                           "jsonb_build_object('id', $4::text)), now() + interval '1 minute')"),
            {roomId, m_userId, gone, kept});
        m_panel->_startNewChat();

        hl::test::waitFor(m_panel->_selectExistingChatRoom(roomId));

        QCOMPARE(entryTexts(*m_panel), QStringList({"Q1", "A1", "A2"}));
        const ChatEntry last = m_panel->messages().last();
        QVERIFY(last.noteData);
        QCOMPARE(last.noteData->notes.size(), 1);
        QCOMPARE(last.noteData->notes.first().id, kept);
    }

private:
    // Makes the panel and waits until its start has finished. The model check reports a failed
    // start here, before a test queues scripts and asks.
    void start(const std::optional<QString> &noteId, const std::optional<QString> &pdfId)
    {
        m_panel = std::make_shared<NoteChatViewModel>(hl::test::providers(), noteId, pdfId);
        hl::test::waitFor(m_panel->start(), 20000);
        QVERIFY(m_panel->hasChatModel());
    }

    // Waits for the whole task of the submit and not just for the text to appear, so a test may
    // read the stored rows right after it.
    void ask(const QString &text) { hl::test::waitFor(m_panel->_onSubmitted(text), 30000); }

    // Takes a pointer to the member function, so one helper serves the modes that are switched
    // without a choice. Space search needs a choice and has its own helper below.
    void toggle(QCoro::Task<void> (NoteChatViewModel::*toggle)())
    {
        hl::test::waitFor((m_panel.get()->*toggle)());
    }

    // The view model asks a picker for the spaces; this one answers at once with the given choice.
    // The lambda has no co_await, so it runs to its end within the call and does not need its
    // capture afterwards.
    void toggleSpaces(std::optional<QStringList> chosen)
    {
        hl::test::waitFor(m_panel->_toggleSpaceSearchMode(
            [chosen]() -> QCoro::Task<std::optional<QStringList>> { co_return chosen; }));
    }

    // Returns the id that start() expects for a PDF panel. The file belongs to the signed-in user.
    QString storePdf(const QString &fileName, const QString &text)
    {
        const auto repository = hl::test::providers().read(hl::pdfVectorRepositoryProvider);
        return hl::test::waitFor(repository->storePdfInVectorStore(
                                     text, fileName, fileName, {},
                                     QStringLiteral("https://storage.example/") + fileName, m_userId),
                                 30000);
    }

    // Gives one list per row, role first and content second, oldest first. It covers the messages
    // of all rooms, which is why a test should know what else it has stored.
    QList<QStringList> storedMessages() const
    {
        return LocalBackend::instance().sql(
            QStringLiteral("select role, content from public.llm_chat_messages order by created_at"));
    }

    // Reads the title from the backend and not from the panel. It uses the room that is open now,
    // so it has to be called before _startNewChat(), which drops the room's id.
    QString roomTitle() const
    {
        return LocalBackend::instance().sqlValue(
            QStringLiteral("select title from public.llm_chats where id = $1"),
            {m_panel->currentChatRoomId().value_or(QString())});
    }

    // Declared in the order in which init() fills them. Members are destroyed in reverse, so even
    // without cleanup() the panel would go first, then the session, then the servers.
    std::unique_ptr<hl::test::FakeOpenAIServer> m_model;
    std::unique_ptr<hl::test::FakeEmbeddingsServer> m_embeddings;
    std::unique_ptr<hl::test::FakeWebChatServer> m_web;
    std::unique_ptr<hl::test::AppSession> m_session;
    std::shared_ptr<NoteChatViewModel> m_panel;
    QString m_userId;
};

// The .moc file is included below because a class with Q_OBJECT is defined in this .cpp file and
// not in a header.
HL_REGISTER_TEST(NoteChatPipelineTest);
#include "tst_note_chat_pipeline.moc"
