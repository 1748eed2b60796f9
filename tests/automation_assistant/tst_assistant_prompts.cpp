/*
 * Checks the texts that AssistantPrompts builds for the automation assistant, character by
 * character. Most tests pair a _data method, whose rows hold input and expected text, with a
 * method of the same name that Qt Test runs once per row. The long fixed texts are pinned by
 * length and hash, so the other tests can call them again as known parts and spell out just what
 * changes between them. Nothing here runs Python: the cells are plain values with made-up results.
 */
#include "features/automation/models/assistant_prompts.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QTest>

using hl::AssistantPrompts;
using hl::CodeCell;

// Test columns hold their values by metatype, so both types have to be known to Qt before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(CodeCell)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Builds a cell from just the parts a row cares about. With the defaults it has code alone: no
// output, no error, no run time, and it is not executing.
CodeCell cell(const QString &code, std::optional<QString> output = {}, std::optional<QString> error = {},
              std::optional<QDateTime> lastRun = {}, bool executing = false)
{
    return CodeCell{code, output, error, lastRun, executing};
}

} // namespace

class AssistantPromptsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The fixed texts are long and were tuned as written: a changed character shows here.
    void fixedTextsAreUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        // Lower-case hex, because that is what toHex() gives and the comparison is of the bytes as
        // they are.
        QTest::addColumn<QByteArray>("sha256");
        QTest::newRow("coding intro")
            << AssistantPrompts::codingIntro() << 861
            << QByteArray("e3a0217b7715482e62429568779563e602cb14cc90730054b4871b02580e5c0d");
        QTest::newRow("response format")
            << AssistantPrompts::responseFormat() << 4048
            << QByteArray("e2d18cddeded285463f20adf1aa3f2c8db7381a350c3a8332fd7e3c80981231e");
        QTest::newRow("closing notes")
            << AssistantPrompts::closingNotes() << 571
            << QByteArray("86bc18e5f7549a9b13cfa9d0f60bea7334203954959fd3ea4fcb30cd756fe970");
        QTest::newRow("space expertise")
            << AssistantPrompts::spaceExpertise() << 971
            << QByteArray("0ba2b9bb1e2a959f06677499d3f832d7d27bc0f042a1c1ff16179ee8e68761b3");
    }

    void fixedTextsAreUnchanged()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QByteArray, sha256);
        // Counted in characters, as the texts were written; an emoji is one.
        QCOMPARE(text.toUcs4().size(), length);
        // The hash is taken over the UTF-8 bytes, while the length above counts characters. The
        // length goes first, so a text that grew or shrank fails with two readable numbers rather
        // than two digests.
        QCOMPARE(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex(), sha256);
    }

    // The prompt is the intro, the editor's status, the execution context, the format rules, the cell
    // listing and the closing notes, joined without anything else between them.
    void systemPrompt_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<std::optional<QString>>("lastError");
        QTest::addColumn<QList<CodeCell>>("cells");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("listing");

        // With no last error and no cells, both the error line and the execution context section
        // are left out. The count appears twice: in the status, and at the start of the listing
        // right after the format rules.
        QTest::newRow("no cells") << false << std::optional<QString>() << QList<CodeCell>()
                                  << "No\n- Current Code Cells: 0\n\n\n"
                                  << "0\nNo code cells exist yet.";
        // Five characters over the 80 that the listing shows of a cell. The execution context
        // shows the same code whole.
        const QString longCode = QString(85, u'x');
        // The blank cell is missing from the execution context but still takes number 0, so the
        // next one is "Cell 1" in both places; the listing shows it as [EMPTY]. The third cell's
        // output ends in its own line break, then comes the one of the output line and the one
        // that closes the cell, hence three in a row.
        QTest::newRow("blank, long and multi-line cells")
            << true << std::optional<QString>("NameError: y")
            << QList<CodeCell>{cell("  \n"), cell(longCode), cell("a = 1\nprint(a)", "1\n")}
            << "Yes\n- Current Code Cells: 3\n- Last Error: NameError: y\n\n"
               "## Recent Execution Context:\n"
               "### Cell 1:\n```python\n" +
                   longCode +
                   "\n```\n⏸️ Status: Ready for execution\n\n"
                   "### Cell 2:\n```python\na = 1\nprint(a)\n```\n✅ Status: Successfully executed\nOutput: "
                   "1\n\n\n"
            << "3\nCell 0: [EMPTY]\nCell 1: " + QString(80, u'x') + "...\nCell 2: a = 1\nprint(a)";
    }

    void systemPrompt()
    {
        QFETCH(bool, active);
        QFETCH(std::optional<QString>, lastError);
        QFETCH(QList<CodeCell>, cells);
        QFETCH(QString, status);
        QFETCH(QString, listing);
        const QString prompt = AssistantPrompts::buildSystemPrompt({active, lastError, cells});
        QCOMPARE(prompt, AssistantPrompts::codingIntro() + status + AssistantPrompts::responseFormat() +
                             listing + AssistantPrompts::closingNotes());
    }

    void executionContext_data()
    {
        QTest::addColumn<CodeCell>("shown");
        QTest::addColumn<QString>("status");
        // The 250 milliseconds are there to show that the printed time stops at whole seconds.
        const QDateTime ranAt(QDate(2026, 12, 16), QTime(5, 4, 3, 250));
        // A running cell shows that state alone: the output of its earlier run is held back.
        QTest::newRow("running") << cell("x", "old", {}, {}, true) << "⏳ Status: Currently executing...\n";
        // One character over the limit: 101 become 100 and three dots.
        QTest::newRow("error cut at 100")
            << cell("x", {}, QString(101, u'e'))
            << "❌ Status: Error occurred\nError: " + QString(100, u'e') + "...\n";
        QTest::newRow("never ran") << cell("x") << "⏸️ Status: Ready for execution\n";
        // Output of nothing but white space counts as a success, yet gets no output line of its
        // own.
        QTest::newRow("blank output, with time")
            << cell("x", " \n", {}, ranAt)
            << "✅ Status: Successfully executed\nExecuted at: 2026-12-16 05:04:03\n";
        // Output may be longer than an error before it is cut: 151 characters become 150 and three
        // dots.
        QTest::newRow("output cut at 150")
            << cell("x", QString(151, u'o'), {}, ranAt)
            << "✅ Status: Successfully executed\nOutput: " + QString(150, u'o') +
                   "...\nExecuted at: 2026-12-16 05:04:03\n";
    }

    void executionContext()
    {
        QFETCH(CodeCell, shown);
        QFETCH(QString, status);
        // The blank cell in front is skipped without renumbering, so the shown cell, at index 1,
        // is headed "Cell 1".
        QCOMPARE(AssistantPrompts::buildExecutionContext({cell(""), shown}),
                 "## Recent Execution Context:\n### Cell 1:\n```python\nx\n```\n" + status + "\n");
    }

    void userResponse_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        // Just the json block goes; the python block is part of the answer and stays. The blank
        // lines left around the removed block fold into a single one, and the line break at the
        // end is trimmed.
        QTest::newRow("blocks removed, blank lines folded")
            << "Here it is.\n\n```python\nprint(1)\n```\n\n\n\n```json\n{\"action\": \"create_cell\", "
               "\"code\": \"print(1)\"}\n```\n\nDone.\n"
            << "Here it is.\n\n```python\nprint(1)\n```\n\nDone.";
        // A block written on one line is found too, and what remains is an empty string.
        QTest::newRow("only a block") << "```json {\"action\": \"read_cell\", \"cell_index\": 0} ```"
                                      << "";
        QTest::newRow("no blocks") << "  plain  "
                                   << "plain";
    }

    void userResponse()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QCOMPARE(AssistantPrompts::extractUserResponse(answer), shown);
    }

    void executionNotices_data()
    {
        // -1 means code run directly, outside the cells. Other indexes count from 0 and are shown
        // plus one.
        QTest::addColumn<int>("index");
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("notice");
        const std::optional<QString> none;
        // The output keeps its own line break, which is why a blank line stands before the code.
        QTest::newRow("direct, output") << -1 << std::optional<QString>("42\n") << none << "print(42)"
                                        << "✅ Direct execution completed\n📤 Output: 42\n\n💻 Code: print(42)";
        // These two rows sit on both sides of the limit: 100 characters of code are shown whole,
        // 101 are cut to 100 with three dots.
        QTest::newRow("direct, 100 characters whole")
            << -1 << none << none << QString(100, u'c')
            << "✅ Direct execution completed\n💻 Code: " + QString(100, u'c');
        QTest::newRow("direct, 101 characters cut")
            << -1 << std::optional<QString>("") << std::optional<QString>("boom") << QString(101, u'c')
            << "❌ Direct execution failed:\n🔴 Error: boom\n💻 Code: " + QString(100, u'c') + "...";
        QTest::newRow("cell 0 is cell 1, blank output")
            << 0 << std::optional<QString>("  ") << none << "x = 1"
            << "✅ Cell 1 executed successfully\n💻 Code: x = 1";
        // Index 2 reads as "Cell 3". Once there is an error, the partial output is dropped.
        QTest::newRow("cell with output and error: the error alone")
            << 2 << std::optional<QString>("partial") << std::optional<QString>("ZeroDivisionError") << "1/0"
            << "❌ Cell 3 execution failed:\n🔴 Error: ZeroDivisionError\n💻 Code: 1/0";
    }

    void executionNotices()
    {
        QFETCH(int, index);
        QFETCH(std::optional<QString>, output);
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, code);
        QFETCH(QString, notice);
        QCOMPARE(AssistantPrompts::executionNotice(index, output, error, code), notice);
    }

    void spaceResearchPrompt()
    {
        QList<QJsonObject> hits;
        // One hit more than the prompt takes: numbers 0 to 14 are used and number 15 must be left
        // out. The content has spaces and a line break around it to show that it is trimmed, and
        // 0.8766 is shown rounded as 87.7%.
        for (int i = 0; i < 16; ++i)
            hits.append(QJsonObject{{"space_title", QStringLiteral("Space %1").arg(i)},
                                    {"content", QStringLiteral("  chunk %1 \n").arg(i)},
                                    {"max_similarity", 0.8766},
                                    {"avg_similarity", 0.5},
                                    {"query_count", 2},
                                    {"search_strategy", "split"},
                                    {"decomposition_reasoning", "two parts"}});
        const QString prompt = AssistantPrompts::spaceResearchPrompt(QStringLiteral("Why?"), hits);
        const QString head = QStringLiteral(
            "You are an advanced research assistant analyzing information from multiple Space documents.\n\n"
            "Original Question: Why?\nSearch Strategy: split\nSearch Analysis: two parts\n\n"
            "Multi-Query Search Results:\n"
            "출처: Space 0\n관련도: 87.7% (최고) / 50.0% (평균)\n매칭 수: 2개 쿼리\n내용:\nchunk 0\n\n---\n\n"
            "출처: Space 1\n");
        // The head runs into the second hit, so it also covers the separator between two hits. On
        // failure 40 characters more than expected are printed, to show where the texts part.
        QVERIFY2(prompt.startsWith(head), qPrintable(prompt.left(head.size() + 40)));
        // The last hit kept has no separator after it; the expertise text follows its line break
        // at once.
        QVERIFY(prompt.endsWith(u"내용:\nchunk 14\n" + AssistantPrompts::spaceExpertise()));
        QVERIFY(!prompt.contains(u"Space 15"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below, after the
// class.
HL_REGISTER_TEST(AssistantPromptsTest);
#include "tst_assistant_prompts.moc"
