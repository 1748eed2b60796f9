/*
 * Tests the whole way from a question to a streamed answer based on the user's notes, with a local
 * database and a fake OpenAI server. A normal turn makes three model calls in a fixed order:
 * keywords for the note search, ratings for the notes found, and the streamed answer, so the tests
 * queue their scripts in that order. The stream yields ChatResponseWithNotes steps, which ask
 * collects into a list. The tests then compare the steps, the requests the server recorded and the
 * conversation memory, which gains the turn only when the answer came to its proper end.
 */
#include "backend/supabase_client.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"
#include "features/ai/models/chat_response_with_notes.h"
#include "features/notes/view_models/note_view_model.h"
#include "llm/memory/conversation_buffer_memory.h"
#include "llm/messages/chat_message.h"
#include "llm/providers/llm_endpoints.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/console_capture.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/notes/notes_user.h"
#include "support/test_registry.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <algorithm>
#include <memory>
#include <optional>

using hl::ChatResponseWithNotes;
using hl::llm::ChatMessage;
using hl::llm::ConversationBufferMemory;
using hl::test::ChatScript;
using hl::test::LocalBackend;
using hl::test::RecordedRequest;

namespace {

const QString model = QStringLiteral("OpenAI-4.1");
const QString apiKey = QStringLiteral("sk-notes-answer");
const QString question = QStringLiteral("How is my garden doing?");
const QString errorLead = QStringLiteral("응답 생성 중 오류가 발생했습니다: ");

using Steps = QList<ChatResponseWithNotes>;
using Scripts = QList<ChatScript>;

// The generator is taken by value, so it belongs to this coroutine and lives as long as the loop
// that reads it.
QCoro::Task<Steps> allSteps(QCoro::AsyncGenerator<ChatResponseWithNotes> stream)
{
    Steps steps;
    QCORO_FOREACH(const ChatResponseWithNotes &step, stream)
    {
        steps.append(step);
    }
    co_return steps;
}

// Takes the first step and drops the stream, as a chat screen closed mid-answer does.
QCoro::Task<ChatResponseWithNotes> firstStepOnly(QCoro::AsyncGenerator<ChatResponseWithNotes> stream)
{
    auto it = co_await stream.begin();
    // Copied because the iterator points into the generator, which is destroyed together with this
    // coroutine.
    const ChatResponseWithNotes first = *it;
    co_return first;
}

QStringList titlesOf(const ChatResponseWithNotes &step)
{
    QStringList titles;
    for (const hl::NoteReference &note : step.notes)
        titles.append(note.title);
    return titles;
}

QStringList answersOf(const Steps &steps)
{
    QStringList answers;
    for (const ChatResponseWithNotes &step : steps)
        answers.append(step.ai);
    return answers;
}

// The texts of the messages a request sent, in order.
QStringList messageTexts(const RecordedRequest &request)
{
    QStringList texts;
    // Content that is not a string comes out as an empty text, so positions in the list still
    // match the messages.
    for (const QJsonValue &message : request.json().value(u"messages").toArray())
        texts.append(message.toObject().value(u"content").toString());
    return texts;
}

ChatScript keywords(const QString &json)
{
    return ChatScript().text(json);
}

} // namespace

// The data tables keep their values in QVariant, which needs these types known to the meta-type
// system. The macro specializes a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Scripts)
Q_DECLARE_METATYPE(ChatScript)
Q_DECLARE_METATYPE(std::optional<QString>)

class NoteAnswerStreamTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every data row, so no row sees the notes, scripts or memory of
    // another. The backend is reset before the user is created, since a later reset would work
    // against the new user.
    void init()
    {
        LocalBackend::instance().reset();
        m_user = std::make_unique<hl::test::NotesUser>(QStringLiteral("asker"));
        m_server = std::make_unique<hl::test::FakeOpenAIServer>();
        m_server->setExpectedKey(apiKey);
        // Points the OpenAI address of this user's providers at the fake server, so the code under
        // test runs unchanged.
        m_user->providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, m_server->baseUrl());
        // With returnMessages the memory hands back separate messages, the form in which the tests
        // compare it.
        m_memory = std::make_shared<ConversationBufferMemory>(
            ConversationBufferMemory::Options{.returnMessages = true});
        m_ids.clear();
    }

    void cleanup()
    {
        // The addresses are reset through the user's providers, so this has to come before m_user
        // is released.
        m_user->providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
        m_user.reset();
        m_server.reset();
    }

    void answersInPiecesFromTheBestRatedNotes()
    {
        storeKey();
        seedGarden();
        // Puts an earlier turn in the memory, so that the test can see it sent along with the
        // answer request and kept in front of the new turn.
        m_memory->saveContext({{"input", "Earlier question"}}, {{"output", "Earlier answer"}});
        // The reply has text around its JSON, which the keyword step has to cope with.
        m_server->queueScript(keywords(R"(Sure: {"keywords": ["garden"]})"));
        // The ratings come out of order, leave D, E and F unrated and give C only 2. The answer
        // must therefore rest on A with 9 and B with 7, in that order.
        m_server->queueScript(ChatScript().text(withIds("{B},7,fine\n{A},9,best\n{C},2,weak\n")));
        m_server->queueScript(ChatScript().text("Water ").text("the ").text("roses."));

        // Must exist before ask runs, as the lines checked below are printed while the answer is
        // made.
        hl::test::ConsoleCapture console;
        const Steps steps = ask();

        // Each step holds the whole text so far, not just the newest piece, so a screen can
        // replace what it shows with every step.
        QCOMPARE(answersOf(steps), QStringList({"Water ", "Water the ", "Water the roses."}));
        for (const ChatResponseWithNotes &step : steps) {
            QCOMPARE(titlesOf(step), QStringList({"garden A", "garden B"}));
            QVERIFY(!step.incomplete);
        }
        QCOMPARE(steps.last().notes.first().id, m_ids.value("A"));
        QCOMPARE(steps.last().notes.first().content, QJsonArray({QJsonObject{{"insert", "About A\n"}}}));

        const QStringList lines = console.lines();
        QVERIFY2(lines.contains(u"Original Query: " + question), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.contains(QStringLiteral("Extracted Keywords: [garden]")),
                 qPrintable(lines.join(u'\n')));

        // Keywords and rating in one call each, then the streamed answer after the earlier turn.
        const QList<RecordedRequest> requests = m_server->requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).json().value(u"stream").toBool(), false);
        QVERIFY(messageTexts(requests.at(0)).join(u'\n').contains(question));
        const QString rankingPrompt = messageTexts(requests.at(1)).join(u'\n');
        // The rating prompt has to carry the ids, because the reply names the notes by id.
        for (const char *letter : {"A", "B", "C", "D"})
            QVERIFY2(rankingPrompt.contains(m_ids.value(letter)), qPrintable(letter));
        QVERIFY(!rankingPrompt.contains(m_ids.value("Z")));
        QCOMPARE(requests.at(2).json().value(u"stream").toBool(), true);
        const QStringList answerMessages = messageTexts(requests.at(2));
        // The earlier turn goes before the new question, and as messages of its own rather than
        // inside the prompt.
        QCOMPARE(answerMessages.mid(0, 2), QStringList({"Earlier question", "Earlier answer"}));

        // The memory gets the question as the user asked it, not the long prompt with the notes,
        // and the answer once in its final form.
        QCOMPARE(
            m_memory->messages(),
            QList<ChatMessage>({ChatMessage::human("Earlier question"), ChatMessage::ai("Earlier answer"),
                                ChatMessage::human(question), ChatMessage::ai("Water the roses.")}));
    }

    void choosesNotesByRating_data()
    {
        QTest::addColumn<QString>("ratings");
        QTest::addColumn<QStringList>("chosen");

        // The lowest rating that still counts is 3.0: C stays in with exactly that, D falls out
        // with 2.9. The order follows the ratings, not the lines.
        QTest::newRow("best first, 3.0 kept, 2.9 dropped")
            << "{C},3.0,ok\n{D},2.9,meh\n{A},9,top\n{B},7,good" << QStringList{"A", "B", "C"};
        // All six ratings are high enough, but at most five notes are used, so F with 5 is left
        // out.
        QTest::newRow("six above the bar: the first five")
            << "{F},5,x\n{E},6,x\n{D},7,x\n{C},8,x\n{B},9,x\n{A},10,x"
            << QStringList{"A", "B", "C", "D", "E"};
        // The dash costs A its place in the order but not its choice: it is used, yet comes after
        // B although 9 is more than 4.
        QTest::newRow("a dashed id chooses its note but does not lift it")
            << "- {A},9,dashed\n{B},4,plain" << QStringList{"B", "A"};
        // A is judged by its first line, where 2 is too low; the 9 on the later line changes
        // nothing.
        QTest::newRow("the first of two lines for a note counts")
            << "{A},2,first\n{A},9,second\n{B},5,x" << QStringList{"B"};
        // Neither "high" nor "9/10" reads as a number. The fraction is not worked out or cut to 9,
        // so only C remains.
        QTest::newRow("a word or a fraction scores nothing")
            << "{A},high,x\n{B},9/10,x\n{C},5,x" << QStringList{"C"};
        // A line needs an id, a rating and a reason. "{A},9" has a single comma and is skipped in
        // spite of its good rating.
        QTest::newRow("lines short of two commas are skipped") << "{A},9\n\n   \n{B},5,x" << QStringList{"B"};
        QTest::newRow("unrated notes are never chosen") << "nothing to say" << QStringList{};
    }

    void choosesNotesByRating()
    {
        QFETCH(QString, ratings);
        QFETCH(QStringList, chosen);
        storeKey();
        seedGarden();
        m_server->queueScript(keywords(R"({"keywords": ["garden"]})"));
        m_server->queueScript(ChatScript().text(withIds(ratings)));
        m_server->queueScript(ChatScript().text("ok"));

        const Steps steps = ask();

        // The answer script sends its text in one piece, so there is exactly one step and its
        // notes are the full choice.
        QCOMPARE(steps.size(), 1);
        QStringList expected;
        for (const QString &letter : chosen)
            expected.append(u"garden " + letter);
        QCOMPARE(titlesOf(steps.first()), expected);
    }

    void groundsTheAnswerOnTheChosenNotes_data()
    {
        QTest::addColumn<std::optional<QString>>("webContext");
        QTest::addColumn<QString>("webSection");

        // No web content and empty web content must give the same prompt, without a heading that
        // has nothing under it.
        QTest::newRow("no web content") << std::optional<QString>() << QString();
        QTest::newRow("empty web content") << std::optional<QString>(QString()) << QString();
        QTest::newRow("web content") << std::optional<QString>(QStringLiteral("Roses like sun."))
                                     << QStringLiteral("\n\n### 웹 콘텐츠 정보:\nRoses like sun.\n");
    }

    void groundsTheAnswerOnTheChosenNotes()
    {
        QFETCH(std::optional<QString>, webContext);
        QFETCH(QString, webSection);
        storeKey();
        seedGarden();
        m_server->queueScript(keywords(R"({"keywords": ["garden"]})"));
        // The line is split at its first two commas only, so B gets the rating 4.25 and the whole
        // reason "short, clear, kind", commas included.
        m_server->queueScript(ChatScript().text(withIds("{B},4.25,short, clear, kind\n{A},8,plain")));
        m_server->queueScript(ChatScript().text("ok"));

        ask(webContext);

        // This text must appear in the prompt exactly. The better rated A comes first, 8 is
        // written as 8.0 while 4.25 keeps both decimals, and the dates come from storeNote: A is
        // stored one second after midnight and B two.
        const QString expected = QStringLiteral("### 검색된 노트 정보:\n"
                                                "\n제목: garden A\n"
                                                "내용: [{insert: About A\n}]\n"
                                                "관련성 점수: 8.0\n"
                                                "선정 이유: plain\n"
                                                "작성일: 2026-12-14 00:00:01.000Z\n"
                                                "\n제목: garden B\n"
                                                "내용: [{insert: About B\n}]\n"
                                                "관련성 점수: 4.25\n"
                                                "선정 이유: short, clear, kind\n"
                                                "작성일: 2026-12-14 00:00:02.000Z\n") +
                                 webSection;
        // The third request is the answer; the two before it asked for keywords and ratings.
        const QString prompt = messageTexts(m_server->requests().at(2)).join(u'\n');
        QVERIFY2(prompt.contains(expected), qPrintable(prompt));
        // The block above is only searched for as a part of the prompt, so an unwanted web heading
        // elsewhere would go unseen without this check.
        QCOMPARE(prompt.contains(QStringLiteral("웹 콘텐츠")), !webSection.isEmpty());
    }

    void withoutKeywordsAnswersFromNoNotes()
    {
        storeKey();
        seedGarden();
        m_server->queueScript(keywords(R"({"keywords": []})"));
        // This reply rates A highly although no note was offered for rating. The answer must still
        // come without notes, as a rating can only choose among the notes that were found.
        m_server->queueScript(ChatScript().text(withIds("{A},9,top")));
        m_server->queueScript(ChatScript().text("I found ").text("nothing."));

        const Steps steps = ask();

        QCOMPARE(answersOf(steps), QStringList({"I found ", "I found nothing."}));
        for (const ChatResponseWithNotes &step : steps)
            QVERIFY(step.notes.isEmpty());
        const QList<RecordedRequest> requests = m_server->requests();
        // The rating call is made even when there is nothing to rate, so a script has to be queued
        // for it; otherwise the answer script would be used up one call too early.
        QCOMPARE(requests.size(), 3);
        QVERIFY(!messageTexts(requests.at(1)).join(u'\n').contains(m_ids.value("A")));
        const QString prompt = messageTexts(requests.at(2)).join(u'\n');
        // The heading for the notes stays in the prompt, but no note title follows it.
        QVERIFY(prompt.contains(QStringLiteral("### 검색된 노트 정보:\n")));
        QVERIFY(!prompt.contains(QStringLiteral("제목: ")));
    }

    void failuresEndInOneErrorStep_data()
    {
        QTest::addColumn<bool>("keyStored");
        QTest::addColumn<Scripts>("scripts");
        QTest::addColumn<QStringList>("answersBefore");
        QTest::addColumn<QString>("error");

        const ChatScript keywordReply = keywords(R"({"keywords": ["garden"]})");
        // The placeholder is left as it is, because the notes and their ids exist only after the
        // test itself has called seedGarden. The row that uses this reply needs the rating call to
        // succeed, not a note to be chosen.
        const ChatScript ratingReply = ChatScript().text("{A},9,top");
        QTest::newRow("no key in the profile")
            << false << Scripts{} << QStringList{} << QStringLiteral("OpenAI API Key is missing");
        QTest::newRow("keyword call refused")
            << true << Scripts{ChatScript().refuse(500, "Overloaded", "server_error")} << QStringList{}
            << QStringLiteral("OpenAI API error (HTTP 500): Overloaded");
        QTest::newRow("rating call refused")
            << true << Scripts{keywordReply, ChatScript().refuse(503, "Busy", "server_error")}
            << QStringList{} << QStringLiteral("OpenAI API error (HTTP 503): Busy");
        // The pieces that arrived before the break remain as steps of their own. The last step
        // then holds only the error text, not "Water" with the error after it.
        QTest::newRow("answer stream breaks")
            << true
            << Scripts{keywordReply, ratingReply, ChatScript().text("Wat").text("er").error("Overloaded")}
            << QStringList{"Wat", "Water"} << QStringLiteral("OpenAI API error: Overloaded");
        // A keyword reply that stops halfway cannot be used, so it ends the turn as an error,
        // unlike a cut-off answer, whose text is still shown.
        QTest::newRow("keyword answer cut off")
            << true << Scripts{ChatScript().text("{\"keywords\": [\"gar").finish("length")} << QStringList{}
            << QStringLiteral("OpenAI cut the answer off at the model's output limit (length)");
    }

    void failuresEndInOneErrorStep()
    {
        QFETCH(bool, keyStored);
        QFETCH(Scripts, scripts);
        QFETCH(QStringList, answersBefore);
        QFETCH(QString, error);
        if (keyStored)
            storeKey();
        seedGarden();
        for (const ChatScript &script : scripts)
            m_server->queueScript(script);

        const Steps steps = ask();

        QCOMPARE(answersOf(steps), answersBefore + QStringList{errorLead + error});
        QVERIFY(steps.last().notes.isEmpty());
        QVERIFY(steps.last().incomplete);
        // Only the last step may be marked; while the answer is still coming, a step is not yet
        // known to be incomplete.
        for (qsizetype i = 0; i + 1 < steps.size(); ++i)
            QVERIFY(!steps.at(i).incomplete);
        // A failed turn leaves no trace, not even the question, so the next request does not build
        // on it.
        QVERIFY(m_memory->messages().isEmpty());
    }

    // A note search the backend refuses ends the answer with the error; the model is not asked to
    // answer as if no note matched.
    void refusedNoteSearchEndsInTheError()
    {
        storeKey();
        seedGarden();
        m_server->queueScript(keywords(R"({"keywords": ["garden"]})"));
        // The optional allows the refusal to be ended right after the answer, before the checks. A
        // failing check returns from the test at once.
        std::optional<hl::test::RefusedPrivilege> refused;
        refused.emplace(QStringLiteral("select"), QStringLiteral("public.notes"));
        const Steps steps = ask();
        refused.reset();

        QCOMPARE(steps.size(), 1);
        QVERIFY2(steps.first().ai.startsWith(errorLead), qPrintable(steps.first().ai));
        QVERIFY2(steps.first().ai.contains(QStringLiteral("notes")), qPrintable(steps.first().ai));
        // Only the keyword call was made. A second request would mean that the refused search was
        // taken for one without results.
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(steps.first().incomplete);
        QVERIFY(m_memory->messages().isEmpty());
    }

    // The text that came stays shown, with the notice after it, and the turn is not remembered.
    void aCutOffAnswerEndsMarkedIncomplete_data()
    {
        QTest::addColumn<ChatScript>("answer");
        QTest::addColumn<QString>("notice");

        // Shared beginning of the three answers. Each row copies it before adding its own ending,
        // so the endings do not pile up in one script.
        const ChatScript text = ChatScript().text("Water ").text("the");
        QTest::newRow("output limit")
            << ChatScript(text).finish("length")
            << QStringLiteral(
                   "⚠️ 답변이 모델의 출력 길이 한도에 도달해 중간에 끊겼습니다. "
                   "완전한 답변이 아닙니다.");
        QTest::newRow("content filter")
            << ChatScript(text).finish("content_filter")
            << QStringLiteral("⚠️ 모델 제공자가 답변을 중간에 멈췄습니다 "
                              "(사유: content_filter). 완전한 답변이 아닙니다.");
        QTest::newRow("stream without its end")
            << ChatScript(text).unterminated()
            << QStringLiteral("⚠️ 답변 스트림이 끝 표시 없이 끊겼습니다. "
                              "완전한 답변이 아닙니다.");
    }

    void aCutOffAnswerEndsMarkedIncomplete()
    {
        QFETCH(ChatScript, answer);
        QFETCH(QString, notice);
        storeKey();
        seedGarden();
        m_server->queueScript(keywords(R"({"keywords": ["garden"]})"));
        m_server->queueScript(ChatScript().text(withIds("{A},9,top")));
        m_server->queueScript(answer);
        hl::test::ConsoleCapture console;

        const Steps steps = ask();

        // The notice comes as one more step: the text so far, an empty line and the notice. The
        // steps before it are the same as in a complete answer.
        QCOMPARE(answersOf(steps), QStringList({"Water ", "Water the", u"Water the\n\n" + notice}));
        QCOMPARE(steps.last().incomplete, true);
        QCOMPARE(steps.at(0).incomplete, false);
        QCOMPARE(steps.at(1).incomplete, false);
        // The notes are kept here, since the text above the notice was written from them; a step
        // that reports an error has none.
        QCOMPARE(titlesOf(steps.last()), QStringList{"garden A"});
        QVERIFY(m_memory->messages().isEmpty());
        const QStringList lines = console.lines();
        // The reason must also reach the console, so any line with this beginning will do,
        // whatever follows it.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.startsWith(QLatin1String("Incomplete answer: OpenAI"));
        }));
    }

    void anEmptyAnswerStillEndsTheTurn()
    {
        storeKey();
        seedGarden();
        m_server->queueScript(keywords(R"({"keywords": ["garden"]})"));
        m_server->queueScript(ChatScript().text(withIds("{A},9,top")));
        // The stream ends normally without any text. That gives no step at all but is not a
        // failure, so the question is remembered with an empty answer.
        m_server->queueScript(ChatScript().keepAlive());

        QVERIFY(ask().isEmpty());
        QCOMPARE(m_memory->messages(),
                 QList<ChatMessage>({ChatMessage::human(question), ChatMessage::ai({})}));
    }

    void droppingTheStreamStopsTheAnswer()
    {
        storeKey();
        seedGarden();
        m_server->queueScript(keywords(R"({"keywords": ["garden"]})"));
        m_server->queueScript(ChatScript().text(withIds("{A},9,top")));
        // The hold keeps the server from finishing, so the client leaves while the answer is
        // certainly still open.
        m_server->queueScript(ChatScript().text("Water ").hold().text("never sent"));

        const ChatResponseWithNotes first = hl::test::waitFor(firstStepOnly(stream()));

        QCOMPARE(first.ai, QStringLiteral("Water "));
        // The server learns of the closed connection only through the event loop, so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(m_server->clientDisconnected());
        // Released only after the disconnect was seen, so that the rest of the script finds no
        // reader. The memory must stay empty even then.
        m_server->releaseHold();
        QVERIFY(m_memory->messages().isEmpty());
    }

private:
    void storeKey()
    {
        // The key is written straight to the database. The conflict clause makes this work whether
        // or not the user already has a row in that table.
        LocalBackend::instance().sql(
            QStringLiteral("insert into private.user_secrets (id, openai_api_key) values ($1, $2) "
                           "on conflict (id) do update set openai_api_key = excluded.openai_api_key"),
            {m_user->id(), apiKey});
    }

    void storeNote(const QString &letter, const QString &title, int second)
    {
        // In the raw string the \n stays a JSON escape, so the stored note has a real line break
        // after its text once the JSON is read.
        const QString content = QStringLiteral(R"([{"insert": "About %1\n"}])").arg(letter);
        // The database chooses the id, so it is recorded under the note's letter for the tests to
        // refer to. The creation time is a fixed moment plus the given seconds, which makes the
        // dates in the prompt predictable.
        m_ids.insert(letter,
                     LocalBackend::instance().sqlValue(
                         QStringLiteral("insert into public.notes (title, content, creator_id, created_at) "
                                        "values ($1, $2::jsonb, $3, "
                                        "timestamptz '2026-12-14 00:00:00+00' + "
                                        "make_interval(secs => $4::int)) returning id"),
                         {title, content, m_user->id(), second}));
    }

    // Six notes the keyword "garden" finds, and one it does not.
    void seedGarden()
    {
        const QStringList letters{"A", "B", "C", "D", "E", "F"};
        // The notes are stored at seconds 1 to 6, so A is the oldest of them and F the newest.
        for (qsizetype i = 0; i < letters.size(); ++i)
            storeNote(letters.at(i), u"garden " + letters.at(i), int(i + 1));
        // Neither the title nor the text "About Z" has the keyword in it. It is also the newest
        // note, so a search that just took the latest ones would bring it up.
        storeNote(QStringLiteral("Z"), QStringLiteral("tax return"), 9);
    }

    // "{A}" becomes the id of note A.
    QString withIds(QString text) const
    {
        // Only letters already stored are replaced, so seedGarden has to run first; an unknown
        // placeholder stays in the text as it is.
        for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
            text.replace(u'{' + it.key() + u'}', it.value());
        return text;
    }

    QCoro::AsyncGenerator<ChatResponseWithNotes> stream(std::optional<QString> webContext = std::nullopt)
    {
        // Takes the view model from the user's own providers, so that it works with the fake
        // address set in init and with the key of this user.
        hl::NoteViewModel *viewModel = m_user->providers().notifier(hl::noteProvider);
        return viewModel->generateNoteBasedResponseStream(question, m_user->id(), model, m_memory,
                                                          std::move(webContext));
    }

    Steps ask(std::optional<QString> webContext = std::nullopt)
    {
        // Waits until the stream has ended, so when this returns the requests, the console lines
        // and the memory are complete and can be checked.
        return hl::test::waitFor(allSteps(stream(std::move(webContext))), 30000);
    }

    std::unique_ptr<hl::test::NotesUser> m_user;
    std::unique_ptr<hl::test::FakeOpenAIServer> m_server;
    // Shared with the view model, which is handed the same object, so the tests see what the
    // answer stream added to it.
    std::shared_ptr<ConversationBufferMemory> m_memory;
    // From the letter of a note to its database id. Filled by storeNote and emptied in init, since
    // ids from before a reset no longer name a note.
    QHash<QString, QString> m_ids;
};

HL_REGISTER_TEST(NoteAnswerStreamTest);
#include "tst_note_answer_stream.moc"
