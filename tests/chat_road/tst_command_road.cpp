/*
 * Sends whole questions through CommandViewModel and follows them to the page, the model's prompt
 * and the database, with fake servers for the model, the embeddings and the web chat. init resets
 * the backend and builds servers, session and page before each test; cleanup takes the page down
 * before the things it uses. A test scripts the replies, submits, waits, then compares page
 * messages, stored rows, room titles and memory. In space and note mode the queued scripts answer
 * the preparing requests, and the script from setScript answers the question itself.
 */
#include "app/feature_bridges.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/ai/services/chat_service.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "llm/messages/chat_message.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/console_capture.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/web_chat_fake/fake_web_chat_server.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using hl::ChatMessageEntry;
using hl::CommandViewModel;
using hl::test::ChatScript;
using hl::test::LocalBackend;
using hl::test::WebChatScript;

namespace {

// Two different keys, so each fake server can tell whether it was sent the key meant for it.
const QString modelKey = QStringLiteral("sk-shared-model");
const QString embeddingKey = QStringLiteral("sk-embeddings");

// Flattens the page into one line per entry, so that a question "first" with its answer "Slow "
// reads Q:first, A:Slow .
QStringList texts(const QList<ChatMessageEntry> &entries)
{
    QStringList list;
    for (const ChatMessageEntry &entry : entries)
        list << (entry.isQuestion() ? u"Q:" : u"A:") + entry.text();
    return list;
}

// role:content of the room's rows, in the order they were written.
QStringList storedRows(const QString &chatId)
{
    QStringList rows;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral("select role || ':' || content from public.llm_chat_messages "
                            "where chat_id = $1 order by created_at, id"),
             {chatId}))
        rows << row.value(0);
    return rows;
}

// Returns all rooms of the user, so a list with one title also proves that no second room was
// made.
QStringList roomTitles(const QString &userId)
{
    QStringList titles;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral("select title from public.llm_chats where user_id = $1 order by created_at"),
             {userId}))
        titles << row.value(0);
    return titles;
}

// The exchange as the view model remembers it, without roles. The next request carries these texts
// as history, ahead of the new question.
QStringList memoryTexts(const CommandViewModel &page)
{
    QStringList list;
    for (const hl::llm::ChatMessage &message : page.memory()->messages())
        list << message.content();
    return list;
}

// The contents of the messages in the order they were sent, the system prompt included when there
// is one.
QStringList promptTexts(const hl::test::RecordedRequest &request)
{
    QStringList list;
    for (const QJsonValue &message : request.json().value(u"messages").toArray())
        list << message.toObject().value(u"content").toString();
    return list;
}

// The model's reply to the first request of a space search, which breaks the question into search
// queries. Strategy and reasoning come back later in the prompt as Search Strategy and Search
// Analysis.
QString decomposition(const QStringList &queries)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"queries", QJsonArray::fromStringList(queries)},
                                                       {"strategy", "single"},
                                                       {"reasoning", "one topic"}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

class CommandRoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, and its order counts: keys, server addresses, account and sign-in all
    // have to be in place before the page is created and _asyncInit starts it.
    void init()
    {
        // Clears what the previous test stored. Several checks compare complete lists, and one
        // reads the AI rows without naming a user, so leftovers would break them.
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openrouter"), modelKey);
        hl::test::setBackendKey(QStringLiteral("openai"), embeddingKey);
        m_server = std::make_unique<hl::test::FakeOpenAIServer>(QStringLiteral("/api/v1"));
        m_server->setExpectedKey(modelKey);
        m_embeddings = std::make_unique<hl::test::FakeEmbeddingsServer>();
        m_embeddings->setExpectedKey(embeddingKey);
        // Chat requests go to the OpenRouter address and embeddings to the OpenAI one, so each
        // service gets its own fake. The addresses sit in a provider outside this object, which is
        // why cleanup sets them back.
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenRouter, m_server->baseUrl());
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, m_embeddings->baseUrl());
        m_web = std::make_unique<hl::test::FakeWebChatServer>();
        // The shared model's key comes through the app's own backend client.
        hl::test::createAccount(QStringLiteral("asker@example.com"), QStringLiteral("asker"));
        m_session = std::make_unique<hl::test::AppSession>();
        // The list of visible spaces comes from the spaces feature, as in the app.
        hl::bridgeFeatures(hl::test::providers());
        // The address is captured by value because the lambda can be called long after init has
        // returned.
        hl::test::providers().overrideWith(hl::webChatBaseUrlProvider,
                                           [url = m_web->baseUrl()](hl::Ref &) { return url; });
        m_session->signIn(QStringLiteral("asker@example.com"));
        m_userId = m_session->signedInUserId();
        m_page = CommandViewModel::create(hl::test::providers());
        // Qt Test runs all slots on the same object, so the lists still hold the texts of the
        // previous test.
        m_bars.clear();
        m_restored.clear();
        // Connected before _asyncInit, so a notice given while the page starts is recorded too.
        connect(m_page.get(), &CommandViewModel::messageBar, this,
                [this](const hl::Notice &notice) { m_bars << notice.text; });
        connect(m_page.get(), &CommandViewModel::inputRestored, this,
                [this](const QString &text) { m_restored << text; });
        hl::test::waitFor(m_page->_asyncInit());
        // If the page is not ready, the failure here keeps Qt Test from running the test function
        // at all.
        QCOMPARE(m_page->start(), CommandViewModel::Start::Ready);
    }

    // Takes things down from the user to the used: first the page, then the session, then the
    // addresses and the web server. The model and embeddings servers stay until the next init
    // replaces them.
    void cleanup()
    {
        m_page.reset();
        // Outside a running event loop, objects given to deleteLater would stay. This carries the
        // deletions out while the session still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_session.reset();

        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
        m_web.reset();
    }

    void aFreshPageStartsInGeneralModeWithTheSharedModel()
    {
        QVERIFY(m_page->messages().isEmpty());
        QCOMPARE(m_page->selectedModel(), QStringLiteral("OpenAI-oss-120B"));
        QVERIFY(!m_page->isWebSearchMode() && !m_page->isNoteSearchMode() && !m_page->isSpaceSearchMode());
        // The web content panel is offered in general mode, but folded.
        QVERIFY(m_page->showWebContentPanel());
        QVERIFY(m_page->isWebContentPanelCollapsed());
        QVERIFY(m_page->isResponseComplete());
    }

    // Three blanks are a question like any other: they are sent, stored and remembered untouched.
    // The room is titled after the answer, not the question, and "Hello\nworld  " gives Hello
    // world.
    void theFirstAnswerCreatesSavesAndTitlesTheRoom()
    {
        // The reply comes in two pieces, which must be joined without anything between them.
        m_server->setScript(ChatScript().text("Hello").text("\nworld  "));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("   ")));

        QVERIFY(m_page->currentChatId());
        const QString chatId = *m_page->currentChatId();
        QCOMPARE(texts(m_page->messages()), QStringList({"Q:   ", "A:Hello\nworld  "}));
        QCOMPARE(storedRows(chatId), QStringList({"Human:   ", "AI:Hello\nworld  "}));
        QCOMPARE(roomTitles(m_userId), QStringList({"Hello world"}));
        QCOMPARE(memoryTexts(*m_page), QStringList({"   ", "Hello\nworld  "}));
        QVERIFY(m_page->isResponseComplete());
        QVERIFY(!m_page->isBusy());

        m_server->setScript(ChatScript().text("Second answer"));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("again")));
        // The title is set by the first answer and stays; a second answer adds its two rows, four
        // in all, and renames nothing.
        QCOMPARE(roomTitles(m_userId), QStringList({"Hello world"}));
        QCOMPARE(storedRows(chatId).size(), 4);
        // The second request carries the first exchange as history.
        QCOMPARE(promptTexts(m_server->lastRequest()), QStringList({"   ", "Hello\nworld  ", "again"}));
    }

    // Unlike a text of blanks, an empty one is dropped before a room is created or a request is
    // sent.
    void anEmptyTextAsksNothing()
    {
        hl::test::waitFor(m_page->_onSubmitted(QString()));
        QVERIFY(m_page->messages().isEmpty());
        QVERIFY(!m_page->currentChatId());
        QVERIFY(m_server->requests().isEmpty());
    }

    // The model server's own words go to the console; the page says what failed in its own.
    void aModelFailingMidAnswerShowsTheErrorAndSavesNothing()
    {
        // The error follows a first piece of text, so the failure meets an answer that has already
        // begun. The error text then replaces that piece instead of being added to it.
        m_server->setScript(ChatScript().text("Half an ").error("Overloaded"));
        hl::test::ConsoleCapture console;
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("Question")));

        const QString chatId = *m_page->currentChatId();
        QCOMPARE(m_page->messages().size(), 2);
        QCOMPARE(m_page->messages().last().ai, QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        QCOMPARE(m_bars, QStringList({m_page->messages().last().ai}));
        QVERIFY(console.text().contains(u"Overloaded"));
        // The room exists, since it is created before the answer comes, but neither the question
        // nor the half answer is stored and the title stays the default one.
        QVERIFY(storedRows(chatId).isEmpty());
        QCOMPARE(roomTitles(m_userId), QStringList({"New Chat"}));
        QVERIFY(m_page->isResponseComplete());
    }

    // A question sent while an answer is running is dropped, not queued: its call returns while
    // the first is still held, and after the release the page shows the first pair alone.
    void aSecondQuestionWaitsForTheFirstAnswer()
    {
        // The script stops at the hold until releaseHold, which keeps the first answer open for as
        // long as the test needs.
        m_server->setScript(ChatScript().text("Slow ").hold().text("answer"));
        bool firstDone = false;
        // The lambda captures nothing, because captures would belong to the lambda object and not
        // to the coroutine. As parameters, the page is kept alive by the coroutine's own copy and
        // the flag refers to a variable of the test.
        auto first = [](std::shared_ptr<CommandViewModel> page, bool &done) -> QCoro::Task<void> {
            co_await page->_onSubmitted(QStringLiteral("first"));
            done = true;
        };
        auto running = first(m_page, firstDone);
        // value(1) gives a default entry while the answer has no entry yet, so the polling can
        // begin before the page has got that far.
        QTRY_COMPARE(m_page->messages().value(1).ai, QStringLiteral("Slow "));
        QVERIFY(m_page->isBusy());

        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("second")));
        QCOMPARE(texts(m_page->messages()), QStringList({"Q:first", "A:Slow "}));

        m_server->releaseHold();
        QTRY_VERIFY(firstDone);
        QCOMPARE(texts(m_page->messages()), QStringList({"Q:first", "A:Slow answer"}));
        QVERIFY(!m_page->isBusy());
    }

    // Without a room there is nowhere to keep the exchange, so the entry leaves the page, the text
    // returns through inputRestored and the page is free for another try.
    void aRoomThatCannotBeCreatedGivesTheQuestionBack()
    {
        const hl::test::RefusedPrivilege refused(QStringLiteral("insert"),
                                                 QStringLiteral("public.llm_chats"));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("keep me")));

        QCOMPARE(m_restored, QStringList({"keep me"}));
        QCOMPARE(m_bars, QStringList({"새 대화를 시작하지 못했습니다. 다시 보내 주세요."}));
        QVERIFY(m_page->messages().isEmpty());
        QVERIFY(!m_page->currentChatId());
        QVERIFY(!m_page->isBusy());
    }

    // The backend refuses to keep the answer: the page says so in its own words, the backend's go to
    // the console, and the question is the user's to send again.
    void anAnswerTheBackendRefusesToKeepIsToldInThePagesWords()
    {
        m_server->setScript(ChatScript().text("An answer"));
        // Refuses the messages table but not the rooms, so here the room does get created and
        // currentChatId has a value below.
        const hl::test::RefusedPrivilege refused(QStringLiteral("insert"),
                                                 QStringLiteral("public.llm_chat_messages"));
        hl::test::ConsoleCapture console;
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("keep me too")));

        QCOMPARE(m_page->messages().last().ai, QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        QCOMPARE(m_bars, QStringList({"응답 생성 중 오류가 발생했습니다."}));
        QCOMPARE(m_restored, QStringList({"keep me too"}));
        QVERIFY(console.text().contains(u"permission denied"));
        QVERIFY(storedRows(*m_page->currentChatId()).isEmpty());
    }

    // A failure in space mode has its own wording and gives the question back. The space holds no
    // documents, so the request that fails is the plain one made after an empty search; the text
    // is still that of the space mode.
    void aSpaceAnswerThatFailsIsToldInThePagesWords()
    {
        const QString space = createSpace(QStringLiteral("Garden"));
        // Takes the place of the dialog in which the user picks spaces. A list is a choice, and an
        // empty optional means that the dialog was dismissed.
        m_page->setSpacePicker(
            [space]() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList{space}; });
        hl::test::waitFor(m_page->toggleSpaceSearch());
        // Choosing spaces has already put a notice in the list; without this the comparison below
        // would find two.
        m_bars.clear();
        // The first request takes the queued reply with the search queries, the next one the
        // script that breaks off.
        m_server->queueScript(ChatScript().text(decomposition({"roses"})));
        m_server->setScript(ChatScript().text("Half").error("Overloaded"));
        hl::test::ConsoleCapture console;
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("When do roses need water?")), 30000);

        QCOMPARE(m_page->messages().last().ai, QStringLiteral("Space 검색 중 오류가 발생했습니다."));
        QCOMPARE(m_bars, QStringList({"Space 검색 중 오류가 발생했습니다."}));
        QCOMPARE(m_restored, QStringList({"When do roses need water?"}));
        QVERIFY(console.text().contains(u"Overloaded"));
    }

    void aModelWithoutKeyLeavesThePreviousOneChosen()
    {
        // init sets keys for openrouter and openai alone, so this model cannot be used. The choice
        // must stay with a model that works, which the question below confirms.
        hl::test::waitFor(m_page->selectModel(QStringLiteral("Claude-4-sonnet")));
        QCOMPARE(m_page->selectedModel(), QStringLiteral("OpenAI-oss-120B"));
        // The product's words in the bar; the missing key is named in the log.
        QCOMPARE(m_bars, QStringList({hl::CommandViewModel::modelNotChangedText}));

        // The shared model still answers.
        m_server->setScript(ChatScript().text("still here"));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("hi")));
        QCOMPARE(m_page->messages().last().ai, QStringLiteral("still here"));
    }

    // The new model starts with a memory filled from the page, both pairs in their old order, so
    // the conversation goes on across the change.
    void aModelChangeReplaysThePageIntoTheNewMemory()
    {
        m_server->setScript(ChatScript().text("a1"));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("q1")));
        m_server->setScript(ChatScript().text("a2"));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("q2")));

        // The key is written past the app, directly into the database. The profile has to be
        // refreshed before selectModel, or the page would still work with the state without this
        // key.
        LocalBackend::instance().sql(
            QStringLiteral("update private.user_secrets set grok_api_key = 'xai' where id = $1"), {m_userId});
        hl::test::waitFor(hl::test::providers().notifier(hl::usersProvider(m_userId))->refreshProfile());
        hl::test::waitFor(m_page->selectModel(QStringLiteral("Grok-3")));
        QCOMPARE(m_page->selectedModel(), QStringLiteral("Grok-3"));
        QCOMPARE(memoryTexts(*m_page), QStringList({"q1", "a1", "q2", "a2"}));
    }

    // The stored room begins with an answer and ends with a question that got none. The page shows
    // all four messages, while the memory takes the one complete pair, q1 and a1.
    void openingARoomPairsItsStoredMessages()
    {
        const QString chatId = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, 'Old') returning id"),
            {m_userId});
        const QStringList rows{"AI:a0", "Human:q1", "AI:a1", "Human:q2"};
        // The seconds come to 7, 8, 9 and 10, so the rows are in list order by created_at. The
        // text before the first colon is the role and the rest the content. Row 2, the answer a1,
        // gets sources; for the others nullif turns the empty string into null.
        for (qsizetype i = 0; i < rows.size(); ++i)
            LocalBackend::instance().sql(
                QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content, "
                               "referenced_urls, created_at) values ($1, $2, $3, $4, nullif($5, '')::jsonb, "
                               "timestamptz '2026-12-14 00:00:00+00' + make_interval(secs => $6::int))"),
                {chatId, m_userId, rows.at(i).section(u':', 0, 0), rows.at(i).section(u':', 1),
                 i == 2 ? QStringLiteral("[{\"title\": \"T\", \"url\": \"https:\\u002F/example.org\"}]")
                        : QString(),
                 QString::number(10 - (3 - i))});

        hl::test::waitFor(m_page->_onChatRoomSelected(chatId));

        QCOMPARE(texts(m_page->messages()), QStringList({"A:a0", "Q:q1", "A:a1", "Q:q2"}));
        QCOMPARE(memoryTexts(*m_page), QStringList({"q1", "a1"}));
        const ChatMessageEntry &withSources = m_page->messages().at(2);
        QVERIFY(withSources.urlData);
        QCOMPARE(withSources.urlData->referencedUrls.size(), 1);
        // The stored source has no snippet, which must read as an empty text and not drop the
        // source.
        QCOMPARE(withSources.urlData->referencedUrls.first().snippet, QString());
        QVERIFY(withSources.urlData->searchResultUrls.isEmpty());
        // An answer stored without sources has no urlData at all, rather than one with empty
        // lists.
        QVERIFY(!m_page->messages().at(0).urlData);
    }

    // Taps are played in order. "space:a,b" means that the picker returns these two spaces, and
    // "space:" that it returns none. The last column follows the mode: the web content panel is
    // offered in general and notes mode, and not in web or space mode.
    void theModeTogglesKeepOneModeOn_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("webContentPanel");
        QTest::newRow("web on") << QStringList{"web"} << "web" << false;
        QTest::newRow("web twice") << QStringList{"web", "web"} << "general" << true;
        QTest::newRow("notes, then web") << QStringList{"notes", "web"} << "web" << false;
        QTest::newRow("web, then notes") << QStringList{"web", "notes"} << "notes" << true;
        QTest::newRow("space picker dismissed") << QStringList{"space:"} << "general" << true;
        QTest::newRow("two spaces") << QStringList{"web", "space:a,b"} << "space" << false;
        QTest::newRow("space off again") << QStringList{"space:a,b", "space:"} << "general" << true;
        QTest::newRow("space, then notes") << QStringList{"space:a,b", "notes"} << "notes" << true;
    }

    void theModeTogglesKeepOneModeOn()
    {
        QFETCH(QStringList, taps);
        QFETCH(QString, mode);
        QFETCH(bool, webContentPanel);
        // The picker reads this by reference, so setting it before a toggle decides what that
        // toggle's picker will answer.
        QString nextPick;
        const QHash<QString, QString> spaces{{QStringLiteral("a"), createSpace(QStringLiteral("a"))},
                                             {QStringLiteral("b"), createSpace(QStringLiteral("b"))}};
        m_page->setSpacePicker([&nextPick, &spaces]() -> QCoro::Task<std::optional<QStringList>> {
            // No names stands for a dismissed picker. It must be an empty optional here, which
            // differs from a chosen but empty list.
            if (nextPick.isEmpty())
                co_return std::nullopt;
            QStringList ids;
            for (const QString &name : nextPick.split(u','))
                ids << spaces.value(name);
            co_return ids;
        });
        for (const QString &tap : taps) {
            if (tap == u"web") {
                hl::test::waitFor(m_page->toggleWebSearch());
            } else if (tap == u"notes") {
                hl::test::waitFor(m_page->toggleNoteSearch());
            } else {
                // What follows the colon: "space:a,b" gives a,b, which the picker splits and turns
                // into ids.
                nextPick = tap.section(u':', 1);
                hl::test::waitFor(m_page->toggleSpaceSearch());
            }
        }
        // Gathers all modes that are on. If two were on at once the text would be something like
        // web+notes, which matches no row.
        QStringList on;
        if (m_page->isWebSearchMode())
            on << QStringLiteral("web");
        if (m_page->isNoteSearchMode())
            on << QStringLiteral("notes");
        if (m_page->isSpaceSearchMode())
            on << QStringLiteral("space");
        QCOMPARE(on.isEmpty() ? QStringLiteral("general") : on.join(u'+'), mode);
        QCOMPARE(m_page->showWebContentPanel(), webContentPanel);
        QCOMPARE(m_page->showSpacePanel(), mode == u"space");
    }

    // The first toggle picks and turns the mode on, the second turns it off. The chosen ids
    // outlast the mode.
    void choosingSpacesSaysHowManyAndKeepsThemWhenTurnedOff()
    {
        const QStringList spaces{createSpace(QStringLiteral("a")), createSpace(QStringLiteral("b"))};
        m_page->setSpacePicker([spaces]() -> QCoro::Task<std::optional<QStringList>> { co_return spaces; });
        hl::test::waitFor(m_page->toggleSpaceSearch());
        QCOMPARE(m_bars, QStringList({"2개의 Space가 선택되었습니다"}));
        hl::test::waitFor(m_page->toggleSpaceSearch());
        QVERIFY(!m_page->isSpaceSearchMode());
        QCOMPARE(m_page->selectedSpaceIds(), spaces);
    }

    // The space one is chatting with is deleted: it leaves the choice at once, and the page says why in
    // its own words; with no space left, space mode ends and the next question is a plain one.
    void aChosenSpaceThatIsDeletedLeavesTheChoice()
    {
        const QString kept = createSpace(QStringLiteral("남는 공간"));
        const QString doomed = createSpace(QStringLiteral("지울 공간"));
        QStringList pick{kept, doomed};
        m_page->setSpacePicker([&pick]() -> QCoro::Task<std::optional<QStringList>> { co_return pick; });
        hl::test::waitFor(m_page->toggleSpaceSearch());
        // Waits for the first list of spaces, so that the deletion arrives as a change to a known
        // list and not as its first state.
        QTRY_VERIFY_WITH_TIMEOUT(hl::test::providers().read(hl::spacesStreamProvider).hasValue(), 20000);

        // One space is deleted through the app and the other further down by plain SQL, so the
        // page has to notice both ways. The notice names the space by title although it is gone by
        // then.
        hl::test::waitFor(hl::test::providers().notifier(hl::spacesProvider)->deleteSpace(doomed));
        QTRY_COMPARE_WITH_TIMEOUT(m_page->selectedSpaceIds(), QStringList{kept}, 20000);
        QVERIFY(m_page->isSpaceSearchMode());
        QCOMPARE(
            m_bars.last(),
            QStringLiteral("\"지울 공간\" Space가 삭제되었거나 더 이상 볼 수 없어 선택에서 제외되었습니다."));

        LocalBackend::instance().sql(QStringLiteral("delete from public.spaces where id = $1"), {kept});
        // Losing the last space also ends the mode, and the notice gains a second sentence that
        // says so.
        QTRY_VERIFY_WITH_TIMEOUT(m_page->selectedSpaceIds().isEmpty(), 20000);
        QVERIFY(!m_page->isSpaceSearchMode());
        QVERIFY(!m_page->showSpacePanel());
        QCOMPARE(m_bars.last(),
                 QStringLiteral("\"남는 공간\" Space가 삭제되었거나 더 이상 볼 수 없어 선택에서 "
                                "제외되었습니다. Space 검색 모드를 종료합니다."));
        // Goes over all notices of the test, the one about the choice included, to make sure no
        // raw error text about JSON reached the user.
        for (const QString &bar : std::as_const(m_bars))
            QVERIFY2(!bar.contains(u"JSON"), qPrintable(bar));
    }

    void aSpaceAnswerPutsTheHitsInThePrompt()
    {
        const QString space = createSpace(QStringLiteral("Garden"));
        // The document has to be stored with its vectors before the question is asked; without it
        // the answer would take the path for a search without hits.
        hl::test::waitFor(hl::test::providers()
                              .read(hl::spaceVectorStoreServiceProvider)
                              ->processSpaceDocument(QStringLiteral("Roses need water every morning."),
                                                     QStringLiteral("file_1"), QStringLiteral("care.pdf"),
                                                     space, QJsonObject{{"file_type", "pdf"}}));
        m_page->setSpacePicker(
            [space]() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList{space}; });
        hl::test::waitFor(m_page->toggleSpaceSearch());

        // The query repeats the document word for word, so finding it does not depend on how close
        // the fake embeddings of two different texts are.
        m_server->queueScript(ChatScript().text(decomposition({"Roses need water every morning."})));
        m_server->setScript(ChatScript().text("Every ").text("morning."));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("When do roses need water?")), 30000);

        const QStringList prompt = promptTexts(m_server->lastRequest());
        // Two messages: the system prompt, which carries the hits, and the question as the user
        // typed it.
        QCOMPARE(prompt.size(), 2);
        QVERIFY(prompt.first().startsWith(u"# 🔬 Advanced Research Assistant System Prompt"));
        // The document has no title in its metadata, so the source line stands in both places. The
        // type in brackets comes from the file_type given above.
        QVERIFY(
            prompt.first().contains(u"## 📚 Space 문서 정보\n제목: 📄 care.pdf (pdf)\n출처: 📄 care.pdf (pdf)\n"
                                    u"내용:\nRoses need water every morning.\n"));
        QVERIFY(prompt.first().contains(u"- **Search Strategy**: single\n- **Search Analysis**: one topic"));
        QVERIFY(prompt.first().endsWith(u"immediately actionable for users.\n"));
        QCOMPARE(prompt.last(), QStringLiteral("When do roses need water?"));
        const ChatMessageEntry answer = m_page->messages().last();
        QCOMPARE(answer.ai, QStringLiteral("Every morning."));
        QVERIFY(answer.spaceData);
        QCOMPARE(answer.spaceData->size(), 1);
        // What is stored is the plain question and answer; the long prompt with the hits leaves no
        // trace in the rows.
        QCOMPARE(storedRows(*m_page->currentChatId()),
                 QStringList({"Human:When do roses need water?", "AI:Every morning."}));
    }

    void aSpaceSearchWithoutHitsFallsBackToAPlainAnswer()
    {
        const QString space = createSpace(QStringLiteral("Empty"));
        m_page->setSpacePicker(
            [space]() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList{space}; });
        hl::test::waitFor(m_page->toggleSpaceSearch());
        // Collects each state of the last message. The notice about the empty search is
        // overwritten by the plain answer, so it could not be found once the question is done.
        QStringList seen;
        connect(m_page.get(), &CommandViewModel::lastMessageChanged, this,
                [this, &seen] { seen << m_page->messages().last().ai; });

        m_server->queueScript(ChatScript().text(decomposition({"anything"})));
        m_server->setScript(ChatScript().text("Plain"));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("anything?")), 30000);

        QVERIFY(seen.contains(
            u"선택된 Space에서 관련 정보를 찾을 수 없습니다. 일반 대화 모드로 답변드리겠습니다."));
        QCOMPARE(m_page->messages().last().ai, QStringLiteral("Plain"));
        // The fallback sends the bare question, without the research prompt used when there are
        // hits.
        QCOMPARE(promptTexts(m_server->lastRequest()), QStringList({"anything?"}));
    }

    // Three model requests answer one question: the first returns keywords, the second names the
    // fitting notes by id, and the third writes the answer that the user sees.
    void aNoteAnswerSavesItsReferencedNotes()
    {
        const QString noteId = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.notes (title, content, creator_id) values ('garden care', "
                           "'[{\"insert\": \"Water the roses\\n\"}]'::jsonb, $1) returning id"),
            {m_userId});
        hl::test::waitFor(m_page->toggleNoteSearch());
        m_server->queueScript(ChatScript().text(R"({"keywords": ["garden"]})"));
        // The reply has to contain the real id of the note created above, which is why it is put
        // together here and not written out.
        m_server->queueScript(ChatScript().text(noteId + QStringLiteral(",9,best")));
        m_server->setScript(ChatScript().text("Water ").text("them."));
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("How is my garden?")), 30000);

        const ChatMessageEntry answer = m_page->messages().last();
        QCOMPARE(answer.ai, QStringLiteral("Water them."));
        QVERIFY(answer.noteData);
        QCOMPARE(answer.noteData->notes.size(), 1);
        // Reads the stored row itself, to show that the note was saved with the answer and is not
        // just held by the page. The role is enough as a filter, since the test stores a single
        // answer.
        const QString stored = LocalBackend::instance().sqlValue(QStringLiteral(
            "select referenced_notes->0->>'title' from public.llm_chat_messages where role = 'AI'"));
        QCOMPARE(stored, QStringLiteral("garden care"));
        QVERIFY(m_page->currentNoteData());
    }

    void aWebAnswerShowsItsStepsSplitsItsThinkingAndSavesNothing()
    {
        // The hold comes after the progress event, so the step can be examined before the answer
        // removes it from the page.
        m_web->setScript(WebChatScript()
                             .progress({{"action", "web_search"}, {"description", "검색 중"}})
                             .hold()
                             .text("<think>plan</think>Answer")
                             .done());
        hl::test::waitFor(m_page->toggleWebSearch());
        bool done = false;
        // Takes page and flag as parameters, not captures, for they must live as long as the
        // suspended coroutine.
        auto ask = [](std::shared_ptr<CommandViewModel> page, bool &finished) -> QCoro::Task<void> {
            co_await page->_onSubmitted(QStringLiteral("What is new?"));
            finished = true;
        };
        auto running = ask(m_page, done);

        QTRY_VERIFY(m_page->currentProgress());
        QCOMPARE(m_page->currentProgress()->description, QStringLiteral("검색 중"));
        QVERIFY(m_page->isWebSearching());
        QVERIFY(!m_page->isResponseComplete());
        m_web->releaseHold();
        QTRY_VERIFY(done);

        const ChatMessageEntry answer = m_page->messages().last();
        QCOMPARE(answer.ai, QStringLiteral("Answer"));
        // The think block leaves the visible text and is kept apart, so the answer reads Answer
        // and the thinking plan.
        QCOMPARE(answer.thinking, std::optional<QString>(QStringLiteral("plan")));
        QVERIFY(!answer.urlData);
        QVERIFY(m_page->isResponseComplete());
        QVERIFY(!m_page->isWebSearching());
        QVERIFY(!m_page->currentProgress());
        // The service stores the exchange itself; the page only names the room after the visible answer.
        const QString chatId = *m_page->currentChatId();
        // The service needs both ids to store the exchange under the right room and user, so they
        // have to go out with the request.
        const QJsonObject sent = m_web->lastRequest().json();
        QCOMPARE(sent.value(u"chat_id").toString(), chatId);
        QCOMPARE(sent.value(u"user_id").toString(), m_userId);
        QVERIFY(storedRows(chatId).isEmpty());
        // Made from the visible text: with the think block included the title would not be Answer.
        QCOMPARE(roomTitles(m_userId), QStringList({"Answer"}));
        // In web mode the shared model is not asked at all, not even for the title.
        QVERIFY(m_server->requests().isEmpty());
    }

    // The script still sends its done event after the error. That must not turn the failed answer
    // into a finished one: the half text is replaced, nothing is stored, and the room keeps its
    // default title.
    void aWebErrorEventEndsTheAnswerWithTheError()
    {
        m_web->setScript(WebChatScript().text("Half").error("quota").done());
        hl::test::waitFor(m_page->toggleWebSearch());
        hl::test::waitFor(m_page->_onSubmitted(QStringLiteral("What is new?")));

        const ChatMessageEntry answer = m_page->messages().last();
        QCOMPARE(answer.ai, QStringLiteral("웹 검색 중 오류가 발생했습니다."));
        QVERIFY(!answer.thinking);
        QVERIFY(!answer.urlData);
        QCOMPARE(m_bars, QStringList({"웹 검색 중 오류가 발생했습니다."}));
        QVERIFY(m_page->isResponseComplete());
        QVERIFY(storedRows(*m_page->currentChatId()).isEmpty());
        QCOMPARE(roomTitles(m_userId), QStringList({"New Chat"}));
    }

private:
    // Not reset in cleanup: it lives on until init assigns the next one, or until the test object
    // goes.
    std::unique_ptr<hl::test::FakeOpenAIServer> m_server;
    std::unique_ptr<hl::test::FakeEmbeddingsServer> m_embeddings;
    std::unique_ptr<hl::test::FakeWebChatServer> m_web;
    // Writes the row directly and returns its id, so it needs the user id that init has set. The
    // storage id is built from user and title, so spaces of one test get different ones as long as
    // their titles differ.
    QString createSpace(const QString &title) const
    {
        return LocalBackend::instance().sqlValue(
            QStringLiteral(
                "insert into public.spaces (title, storage_id, owner_id) values ($1, $2, $3) returning id"),
            {title, QStringLiteral("user_%1_%2").arg(m_userId, title), m_userId});
    }

    std::unique_ptr<hl::test::AppSession> m_session;
    QString m_userId;
    // Shared, because the coroutines started by some tests hold a copy of their own while they are
    // suspended.
    std::shared_ptr<CommandViewModel> m_page;
    // Texts of the notices since init, or since a test last cleared the list, oldest first.
    QStringList m_bars;
    // Questions the page gave back to the input after a failure, in the order they came.
    QStringList m_restored;
};

HL_REGISTER_TEST(CommandRoadTest);
#include "tst_command_road.moc"
