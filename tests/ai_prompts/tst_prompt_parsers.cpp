/*
 * Checks how a model's answer becomes a keyword list or a MultiQueryResult when it is well formed,
 * wrapped in prose, cut short or malformed. The parsers run while a ConsoleCapture is alive, so a
 * test can check the error line as well as the returned value. The two parsers fail differently:
 * parseKeywords() quietly returns nothing when a brace is missing and splits at commas when the
 * braced text cannot be used, whereas parseMultiQueryResult() turns the whole trimmed answer into
 * a single query and reports an error in both cases.
 */
#include "features/ai/services/chat_initialization_service.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QTest>

using hl::ChatInitializationService;
using hl::MultiQueryResult;

namespace {

// The two error strings are only the start of the printed line; the parser puts the cause after
// them.
const QString keywordError = QStringLiteral("키워드 파싱 에러: ");
const QString multiQueryError = QStringLiteral("Multi-query parsing error: ");
// Also serves as the marker by which parsesMultiQueryResult() knows that a row expects an error
// line, so no successful row may use this reasoning.
const QString fallbackReasoning = QStringLiteral("Fallback to single query due to parsing error");

} // namespace

class PromptParsersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesKeywords_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("printsError");

        QTest::newRow("object") << QString::fromUtf8(R"({"keywords": ["회의", "budget"]})")
                                << QStringList{QStringLiteral("회의"), QStringLiteral("budget")} << false;
        // Text before and after the braces is ignored, which also covers the fenced form in the
        // next row.
        QTest::newRow("object inside prose")
            << QStringLiteral("Here you go: {\"keywords\": [\"a\", \"b\"]} Hope that helps.")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")} << false;
        QTest::newRow("fenced object") << QStringLiteral("```json\n{\"keywords\": [\"x\"]}\n```")
                                       << QStringList{QStringLiteral("x")} << false;
        // The comma split is reserved for answers that contain both braces. With one or both
        // missing the result is empty and nothing is printed, even if the text looks like a usable
        // list.
        QTest::newRow("comma list without braces is not read")
            << QStringLiteral("apple, banana, cherry") << QStringList{} << false;
        QTest::newRow("opening brace only")
            << QStringLiteral("{\"keywords\": [\"a\", \"b\"]") << QStringList{} << false;
        QTest::newRow("closing brace only") << QStringLiteral("a, b}") << QStringList{} << false;
        // A valid object whose keywords are absent, null or empty counts as a normal answer
        // without keywords, not as an error.
        QTest::newRow("no keywords entry")
            << QString::fromUtf8(R"({"words": ["a"]})") << QStringList{} << false;
        QTest::newRow("null keywords")
            << QString::fromUtf8(R"({"keywords": null})") << QStringList{} << false;
        QTest::newRow("empty keywords") << QString::fromUtf8(R"({"keywords": []})") << QStringList{} << false;
        // The fallback splits the whole answer, not just the braced part. Pieces are trimmed and
        // empty ones dropped: the five pieces here leave alpha, {beta and gamma}, with the braces
        // still attached.
        QTest::newRow("invalid JSON falls back to comma pieces")
            << QStringLiteral(" alpha , {beta,, gamma} ,")
            << QStringList{QStringLiteral("alpha"), QStringLiteral("{beta"), QStringLiteral("gamma}")}
            << true;
        // Both braces are present but enclose nothing, so this is a parsing error with the comma
        // fallback, unlike the rows with one brace.
        QTest::newRow("closing brace before opening one")
            << QStringLiteral("} one, two {") << QStringList{QStringLiteral("} one"), QStringLiteral("two {")}
            << true;
        // Valid JSON of the wrong type fails as well. The raw text is then split, so the JSON
        // punctuation ends up inside the keywords.
        QTest::newRow("keywords not a list")
            << QString::fromUtf8(R"({"keywords": "a, b"})")
            << QStringList{QString::fromUtf8(R"({"keywords": "a)"), QString::fromUtf8(R"(b"})")} << true;
        // One element that is not a string rejects the whole list; the valid "a" is not kept by
        // itself.
        QTest::newRow("keyword not a text")
            << QString::fromUtf8(R"({"keywords": ["a", 1]})")
            << QStringList{QString::fromUtf8(R"({"keywords": ["a")"), QStringLiteral("1]}")} << true;
    }
    void parsesKeywords()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        QFETCH(bool, printsError);

        // Has to exist before the parser runs, or the error line would go to the real console and
        // be missed.
        hl::test::ConsoleCapture console;
        QCOMPARE(ChatInitializationService::parseKeywords(answer), expected);
        const QString printed = console.text();
        QCOMPARE(printed.startsWith(keywordError), printsError);
        // The report must be exactly one line, so a cause containing a line feed would fail here.
        if (printsError)
            QVERIFY2(printed.endsWith(u'\n') && printed.count(u'\n') == 1, qPrintable(printed));
    }

    void parsesMultiQueryResult_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<MultiQueryResult>("expected");

        // Builds the result expected after a failure. Callers pass the answer already trimmed,
        // because the parser strips outer white space before using it as the query.
        const auto fallback = [](const QString &query) {
            return MultiQueryResult{{query}, QStringLiteral("single"), fallbackReasoning};
        };

        QTest::newRow("full object")
            << QStringLiteral(
                   R"({"strategy": "multiple", "reasoning": "two areas", "queries": ["q1", "q2"]})")
            << MultiQueryResult{{QStringLiteral("q1"), QStringLiteral("q2")},
                                QStringLiteral("multiple"),
                                QStringLiteral("two areas")};
        // A missing strategy becomes "single" even with two queries, and a missing reasoning
        // becomes empty.
        QTest::newRow("only queries")
            << QString::fromUtf8(R"({"queries": ["first", "second"]})")
            << MultiQueryResult{
                   {QStringLiteral("first"), QStringLiteral("second")}, QStringLiteral("single"), QString()};
        QTest::newRow("object inside prose")
            << QStringLiteral("Sure!\n{\"queries\": [\"a\"], \"strategy\": \"single\"}\nDone.")
            << MultiQueryResult{{QStringLiteral("a")}, QStringLiteral("single"), QString()};
        // The strategy is not checked against a list of known names, and an empty query list is
        // accepted without falling back.
        QTest::newRow("other strategy kept") << QString::fromUtf8(R"({"queries": [], "strategy": "hybrid"})")
                                             << MultiQueryResult{{}, QStringLiteral("hybrid"), QString()};
        // Null is treated like an absent entry, whereas a number, as in the last row, is an error.
        QTest::newRow("null strategy and reasoning")
            << QString::fromUtf8(R"({"queries": ["a"], "strategy": null, "reasoning": null})")
            << MultiQueryResult{{QStringLiteral("a")}, QStringLiteral("single"), QString()};
        QTest::newRow("many queries not cut")
            << QString::fromUtf8(R"({"queries": ["1", "2", "3", "4", "5", "6"]})")
            << MultiQueryResult{{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
                                QStringLiteral("single"),
                                QString()};
        // Here the queries entry is required, while parseKeywords() accepts an object without its
        // list. The outer blanks and line feed are gone from the fallback query.
        QTest::newRow("no queries entry") << QStringLiteral("  {\"strategy\": \"single\"} \n")
                                          << fallback(QStringLiteral("{\"strategy\": \"single\"}"));
        QTest::newRow("no braces") << QStringLiteral("\t search this \n")
                                   << fallback(QStringLiteral("search this"));
        QTest::newRow("opening brace only")
            << QStringLiteral("{\"queries\": [\"a\"]") << fallback(QStringLiteral("{\"queries\": [\"a\"]"));
        QTest::newRow("closing brace before opening one")
            << QStringLiteral("} x {") << fallback(QStringLiteral("} x {"));
        QTest::newRow("invalid JSON")
            << QStringLiteral("{queries: [a]}") << fallback(QStringLiteral("{queries: [a]}"));
        QTest::newRow("queries not a list")
            << QString::fromUtf8(R"({"queries": "a"})") << fallback(QString::fromUtf8(R"({"queries": "a"})"));
        // A bad strategy discards the usable queries too, and the whole JSON text becomes the
        // query.
        QTest::newRow("strategy not a text")
            << QString::fromUtf8(R"({"queries": ["a"], "strategy": 2})")
            << fallback(QString::fromUtf8(R"({"queries": ["a"], "strategy": 2})"));
    }
    void parsesMultiQueryResult()
    {
        QFETCH(QString, answer);
        QFETCH(MultiQueryResult, expected);

        hl::test::ConsoleCapture console;
        const MultiQueryResult result = ChatInitializationService::parseMultiQueryResult(answer);
        // Comparing field by field makes a failure point at the field that differs.
        QCOMPARE(result.queries, expected.queries);
        QCOMPARE(result.strategy, expected.strategy);
        QCOMPARE(result.reasoning, expected.reasoning);
        QCOMPARE(console.text().startsWith(multiQueryError), expected.reasoning == fallbackReasoning);
    }

    // Pins the complete line, cause and line feed included, for an answer without braces.
    void explainsMissingJson()
    {
        hl::test::ConsoleCapture console;
        ChatInitializationService::parseMultiQueryResult(QStringLiteral("plain words"));
        QCOMPARE(console.text(), multiQueryError + u"No JSON found in response\n");
    }
};

HL_REGISTER_TEST(PromptParsersTest);
#include "tst_prompt_parsers.moc"
