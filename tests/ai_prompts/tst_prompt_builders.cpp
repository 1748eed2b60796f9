/*
 * Checks the chat messages built for ranking, answers, keyword extraction and query decomposition:
 * their order for a model's display name, their exact text and the way note fields are rendered.
 * The fixtures twoNotes() and question go into the builders, and the results are compared with the
 * texts in the expected namespace, so a change to a fixture can require a change there. Order is
 * read with rolesOf() and text with contentOf(), which finds a message by role and so works for
 * either order. Separate rows exercise plainListText(), the rendering of a note's delta as text.
 */
#include "expected_prompts.h"
#include "features/ai/services/chat_initialization_service.h"
#include "features/ai/services/plain_list_text.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using hl::ChatInitializationService;
using hl::RankingNote;
using hl::llm::ChatMessage;
using Role = hl::llm::ChatMessage::Role;

namespace {

// Text that is not valid JSON, or not an array at the top level, gives an empty array without an
// error, so a typo in a fixture shows up as a note whose content is [].
QJsonArray delta(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// Seconds are fixed at 0, so utc(13, 5, 123) is 13:05:00.123. Using UTC keeps the instant the same
// on machines in different time zones.
QDateTime utc(int hour, int minute, int millisecond)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, 0, millisecond), Qt::UTC);
}

// The notes differ on purpose-relevant points: the first has a plain insert and a time with
// milliseconds, the second a non-ASCII title, an insert with attributes and a time with zero
// milliseconds.
QList<RankingNote> twoNotes()
{
    return {
        {.id = QStringLiteral("n1"),
         .title = QStringLiteral("Budget"),
         .content = delta("[{\"insert\": \"Hello\\n\"}]"),
         .createdAt = utc(13, 5, 123)},
        {.id = QStringLiteral("n2"),
         .title = QStringLiteral("회의"),
         .content =
             delta("[{\"insert\": \"Plan\", \"attributes\": {\"bold\": true}}, {\"insert\": \"\\n\"}]"),
         .createdAt = utc(9, 30, 0)},
    };
}

// Keeps order and length, so comparing the result with a role list also catches a missing or extra
// message.
QList<Role> rolesOf(const QList<ChatMessage> &messages)
{
    QList<Role> roles;
    for (const ChatMessage &message : messages)
        roles.append(message.role());
    return roles;
}

// The first message with the role wins. An absent role gives an empty string, which fails against
// any expected text that is not empty.
QString contentOf(const QList<ChatMessage> &messages, Role role)
{
    for (const ChatMessage &message : messages) {
        if (message.role() == role)
            return message.content();
    }
    return {};
}

// Several tests expect the human message to equal this string exactly, with nothing added around
// it.
const QString question = QStringLiteral("What is the budget?");

} // namespace

class PromptBuildersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One saved exchange must come back as two messages, the input as human and the output as ai,
    // in that order.
    void memoryKeepsMessagesUnderHistory()
    {
        auto memory = ChatInitializationService::initializeMemory();
        QCOMPARE(memory.memoryKeys(), QStringList{QStringLiteral("history")});
        memory.saveContext({{QStringLiteral("input"), QStringLiteral("q")}},
                           {{QStringLiteral("output"), QStringLiteral("a")}});
        // The history travels as a QVariant. If it held a type that cannot convert to this list,
        // value() would return an empty list and the comparison below would fail.
        const auto history =
            memory.loadMemoryVariables().value(QStringLiteral("history")).value<QList<ChatMessage>>();
        QCOMPARE(history, (QList<ChatMessage>{ChatMessage::human(QStringLiteral("q")),
                                              ChatMessage::ai(QStringLiteral("a"))}));
    }

    void putsMessagesInFamilyOrder_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QList<Role>>("roles");

        const QList<Role> systemFirst{Role::System, Role::Human};
        const QList<Role> humanFirst{Role::Human, Role::System};
        // For ranking and answers, the Gemini and Claude display names put the system message
        // ahead of the human one.
        for (const char *name :
             {"Gemini-2.5-pro", "Gemini-2.5-flash", "Claude-4-sonnet", "Claude-3.5-haiku"}) {
            QTest::addRow("ranking %s", name)
                << QStringLiteral("ranking") << QString::fromLatin1(name) << systemFirst;
            QTest::addRow("answer %s", name)
                << QStringLiteral("answer") << QString::fromLatin1(name) << systemFirst;
        }
        // The lower-case "gemini-2.5-pro" and the empty name sit with the default family: matching
        // is case-sensitive, and a name that fits neither Gemini nor Claude is not an error but
        // gets the human message first.
        for (const char *name :
             {"OpenAI-4.1", "OpenAI-oss-120B", "Grok-3", "Grok-3-mini", "gemini-2.5-pro", ""}) {
            QTest::addRow("ranking %s", name)
                << QStringLiteral("ranking") << QString::fromLatin1(name) << humanFirst;
            QTest::addRow("answer %s", name)
                << QStringLiteral("answer") << QString::fromLatin1(name) << humanFirst;
        }
        // Keyword and decomposition prompts put the system message first even for Grok-3, whose
        // ranking and answer prompts start with the human one.
        for (const char *name : {"Gemini-2.5-pro", "Claude-4-sonnet", "Grok-3"}) {
            QTest::addRow("keywords %s", name)
                << QStringLiteral("keywords") << QString::fromLatin1(name) << systemFirst;
            QTest::addRow("decomposition %s", name)
                << QStringLiteral("decomposition") << QString::fromLatin1(name) << systemFirst;
        }
    }
    // The last branch takes every builder name other than the three tested before it, so a new
    // kind of row needs its own branch or it would run the decomposition builder.
    void putsMessagesInFamilyOrder()
    {
        QFETCH(QString, builder);
        QFETCH(QString, displayName);
        QFETCH(QList<Role>, roles);

        QList<ChatMessage> messages;
        if (builder == u"ranking")
            messages = ChatInitializationService::getRankingMessages(question, twoNotes(), displayName);
        else if (builder == u"answer")
            messages = ChatInitializationService::getResponseGenerationMessages(
                question, QStringLiteral("ctx"), displayName);
        else if (builder == u"keywords")
            messages = ChatInitializationService::getKeywordExtractionMessages(question, displayName);
        else
            messages = ChatInitializationService::getMultiQueryDecompositionMessages(question, displayName);
        QCOMPARE(rolesOf(messages), roles);
    }

    // The keyword builder passes the question through untouched as the human message; the
    // instructions are all in the system message.
    void writesKeywordPrompt()
    {
        const auto messages =
            ChatInitializationService::getKeywordExtractionMessages(question, QStringLiteral("Grok-3"));
        QCOMPARE(contentOf(messages, Role::System), expected::keywordPromptSystem());
        QCOMPARE(contentOf(messages, Role::Human), question);
    }

    void writesGeminiRankingPrompt()
    {
        const auto messages = ChatInitializationService::getRankingMessages(
            question, twoNotes(), QStringLiteral("Gemini-2.5-flash"));
        QCOMPARE(contentOf(messages, Role::System), expected::geminiRankingPromptSystem());
        QCOMPARE(contentOf(messages, Role::Human), expected::geminiRankingPromptHuman());
    }

    // In the default family the human message is the bare question, so the notes have to be
    // written into the system text. Comparing first() pins the order as well as the content.
    void writesDefaultRankingPrompt()
    {
        const auto messages =
            ChatInitializationService::getRankingMessages(question, twoNotes(), QStringLiteral("Grok-3"));
        QCOMPARE(messages.first(), ChatMessage::human(question));
        QCOMPARE(contentOf(messages, Role::System), expected::defaultRankingPromptSystem());
    }

    // The context is handed over as one ready string, here two lines with Korean labels, which
    // also checks that non-ASCII text and the inner line feed survive.
    void writesClaudeAnswerPrompt()
    {
        const auto messages = ChatInitializationService::getResponseGenerationMessages(
            question, QStringLiteral("제목: Budget\n내용: 100"), QStringLiteral("Claude-4-sonnet"));
        QCOMPARE(contentOf(messages, Role::System), expected::claudeAnswerPromptSystem());
        QCOMPARE(contentOf(messages, Role::Human), expected::claudeAnswerPromptHuman());
    }

    // Every prompt whose text is not pinned by one of the tests above, against its text written out.
    void writesPromptWordForWord_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("system");
        // The default answer row and both decomposition rows expect the bare question here, while
        // the Claude ranking and Gemini answer rows have a human text of their own.
        QTest::addColumn<QString>("human");
        QTest::newRow("Claude ranking") << "ranking"
                                        << "Claude-3.5-haiku" << expected::claudeRankingPromptSystem()
                                        << expected::claudeRankingPromptHuman();
        QTest::newRow("Gemini answer") << "answer"
                                       << "Gemini-2.5-pro" << expected::geminiAnswerPromptSystem()
                                       << expected::geminiAnswerPromptHuman();
        QTest::newRow("default answer")
            << "answer"
            << "OpenAI-oss-120B" << expected::defaultAnswerPromptSystem() << question;
        QTest::newRow("Claude decomposition")
            << "decomposition"
            << "Claude-4-sonnet" << expected::claudeDecompositionPromptSystem() << question;
        QTest::newRow("default decomposition")
            << "decomposition"
            << "Grok-3-mini" << expected::defaultDecompositionPromptSystem() << question;
    }

    void writesPromptWordForWord()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, displayName);
        QFETCH(QString, system);
        QFETCH(QString, human);
        QList<ChatMessage> messages;
        if (prompt == QLatin1String("ranking"))
            messages = ChatInitializationService::getRankingMessages(question, twoNotes(), displayName);
        else if (prompt == QLatin1String("answer"))
            messages = ChatInitializationService::getResponseGenerationMessages(
                question, QStringLiteral("제목: Budget\n내용: 100"), displayName);
        else
            messages = ChatInitializationService::getMultiQueryDecompositionMessages(question, displayName);
        // contentOf() stops at the first match, so without this check a duplicate or additional
        // message would go unnoticed.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(contentOf(messages, Role::System), system);
        QCOMPARE(contentOf(messages, Role::Human), human);
    }

    // Both Gemini models must give equal message lists, so comparing the pro texts with the
    // expected ones settles the flash texts too.
    void writesGeminiDecompositionPrompt()
    {
        const auto pro = ChatInitializationService::getMultiQueryDecompositionMessages(
            question, QStringLiteral("Gemini-2.5-pro"));
        const auto flash = ChatInitializationService::getMultiQueryDecompositionMessages(
            question, QStringLiteral("Gemini-2.5-flash"));
        QCOMPARE(pro, flash);
        QCOMPARE(contentOf(pro, Role::Human), question);
        QCOMPARE(contentOf(pro, Role::System), expected::geminiDecompositionPromptSystem());
    }

    void leavesNotesSectionEmptyWithoutNotes_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("notesSection");

        // The heading stays even when there is nothing to list. In the default prompt more text
        // follows the list, so the row includes the start of that text to fix the number of line
        // feeds left between them.
        QTest::newRow("gemini") << QStringLiteral("Gemini-2.5-pro") << QStringLiteral("\n\nNotes:\n");
        QTest::newRow("claude") << QStringLiteral("Claude-3.5-haiku")
                                << QStringLiteral("\n\nNotes to evaluate:\n");
        QTest::newRow("default") << QStringLiteral("OpenAI-4.1")
                                 << QStringLiteral("노트 목록:\n\n\n각 노트에 대해");
    }
    void leavesNotesSectionEmptyWithoutNotes()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, notesSection);

        const auto messages = ChatInitializationService::getRankingMessages(question, {}, displayName);
        QCOMPARE(messages.size(), 2);
        // Families place the notes in different messages, so both are searched as one string. None
        // of the searched sections contains the separator, so a match cannot run across the seam.
        const QString all = messages.at(0).content() + u'|' + messages.at(1).content();
        QVERIFY2(all.contains(notesSection), qPrintable(all));
        // A rendered note begins with "ID: ", so its absence shows that no placeholder note was
        // written.
        QVERIFY(!all.contains(u"ID: "));
    }

    // A note without an id is written as "ID: null", and an empty delta as []. The date keeps the
    // local clock reading with zero-padded fields: 3:04:05 and 6 ms becomes 03:04:05.006. Because
    // the fixture is itself in local time, the expected text does not depend on the machine's
    // zone.
    void writesUnsavedNoteAndLocalTime()
    {
        const RankingNote note{.id = std::nullopt,
                               .title = QStringLiteral("T"),
                               .content = delta("[]"),
                               .createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime)};
        const auto messages = ChatInitializationService::getRankingMessages(
            QStringLiteral("q"), {note}, QStringLiteral("Claude-4-sonnet"));
        QCOMPARE(contentOf(messages, Role::Human),
                 QStringLiteral("Query: q\n\nNotes to evaluate:\n"
                                "ID: null\nTitle: T\nContent: []\nDate: 2026-01-02 03:04:05.006\n"));
    }

    void writesDeltaAsPlainList_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QStringLiteral("[]") << QStringLiteral("[]");
        // The JSON escape is decoded first, so the output holds a real line feed, and neither keys
        // nor strings are quoted.
        QTest::newRow("one line") << QStringLiteral("[{\"insert\":\"Hello\\n\"}]")
                                  << QStringLiteral("[{insert: Hello\n}]");
        // Shorter keys come first, so insert (6 letters) precedes attributes (10). Keys of equal
        // length keep the order of QJsonObject, which sorts by key and not by position in the
        // source: link is written before bold here, yet bold comes out first.
        QTest::newRow("keys shortest first as stored")
            << QStringLiteral(
                   "[{\"attributes\":{\"link\":\"https://a.b\",\"bold\":true},\"insert\":\"x, y\"}]")
            << QStringLiteral("[{insert: x, y, attributes: {bold: true, link: https://a.b}}]");
        // The length rule applies to nested objects too: scale and width (5 letters each,
        // alphabetical) come before height (6). A whole number has no decimal part, so 300 stays
        // 300, while 200.5 keeps its fraction.
        QTest::newRow("embed with numbers")
            << QStringLiteral("[{\"insert\":{\"image\":\"u\"},\"attributes\":{\"width\":300,\"height\":200.5,"
                              "\"scale\":1.5}}]")
            << QStringLiteral("[{insert: {image: u}, attributes: {scale: 1.5, width: 300, height: 200.5}}]");
        // Null and booleans are written as words, and a nested list gets the same brackets and
        // comma with blank as the outer one.
        QTest::newRow("null and list values")
            << QStringLiteral("[{\"insert\":\"a\",\"attributes\":{\"list\":null,\"tags\":[\"p\",false]}}]")
            << QStringLiteral("[{insert: a, attributes: {list: null, tags: [p, false]}}]");
    }
    void writesDeltaAsPlainList()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(hl::plainListText(QJsonDocument::fromJson(json.toUtf8()).array()), text);
    }
};

HL_REGISTER_TEST(PromptBuildersTest);
#include "tst_prompt_builders.moc"
