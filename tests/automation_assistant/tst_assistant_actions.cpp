/*
 * Checks how AssistantAction reads the json blocks in a model's answer. Each row gives a whole
 * answer and the lines expected from it: blocksOf splits the answer, each block passes through
 * decode and then fromMap, and the action or the error message is written as one line. The rows go
 * from well-formed blocks through repaired and broken JSON to wrong types, unknown actions and an
 * answer with no json block.
 */
#include "base/error/app_exception.h"
#include "features/automation/models/assistant_action.h"
#include "support/test_registry.h"

#include <QTest>

using hl::AssistantAction;

namespace {

// One line per block of the answer: what the drawer would do, or why it cannot.
QStringList outcomes(const QString &answer)
{
    QStringList lines;
    for (const QString &block : AssistantAction::blocksOf(answer)) {
        // The try is inside the loop, so a block that throws gives its error line and the blocks
        // after it are still read.
        try {
            const std::optional<AssistantAction> action =
                AssistantAction::fromMap(AssistantAction::decode(block));
            if (!action) {
                lines.append(QStringLiteral("nothing"));
                continue;
            }
            // Indexed by the enum's value, so the words must keep the order of
            // AssistantAction::Kind.
            static const char *const kinds[] = {"create", "execute", "fix", "run code", "read"};
            QString line = QString::fromLatin1(kinds[int(action->kind)]);
            if (action->kind != AssistantAction::Kind::CreateCell &&
                action->kind != AssistantAction::Kind::ExecuteCode)
                line += u" #" + QString::number(action->cellIndex);
            if (!action->code.isEmpty())
                line += u" [" + action->code + u']';
            // A description is shown whenever it is present, even if empty, while code is left out
            // when it is empty.
            if (action->description)
                line += u" (" + *action->description + u')';
            lines.append(line);
        } catch (const hl::AppException &error) {
            lines.append(u"error: " + error.message());
        }
    }
    return lines;
}

} // namespace

class AssistantActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modelOutputs_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("clean blocks in order")
            << "I'll add it.\n```json\n{\n  \"action\": \"create_cell\",\n  \"code\": \"import "
               "os\\nprint('test')\",\n"
               "  \"description\": \"Simple\"\n}\n```\nand run it:\n```json\n{\"action\": \"execute_cell\", "
               "\"cell_index\": 1}\n```"
            << QStringList{"create [import os\nprint('test')] (Simple)", "execute #1"};
        // The line break and the four blanks after it shrink to a single blank, so the code ends
        // up on one line.
        QTest::newRow("raw line breaks in a string become blanks")
            << "```json\n{\"action\": \"fix_cell\", \"cell_index\": 0, \"code\": \"x = 1\n    "
               "print(x)\"}\n```"
            << QStringList{"fix #0 [x = 1 print(x)]"};
        QTest::newRow("triple quotes become a string")
            << "```json\n{\"action\": \"execute_code\", \"code\": \"\"\"print('hi')\"\"\"}\n```"
            << QStringList{"run code [print('hi')]"};
        // The answer holds \d, which is no valid JSON escape. Doubled to \\d it can be parsed, and
        // parsing gives \d back.
        QTest::newRow("a lone backslash is doubled")
            << "```json\n{\"action\": \"create_cell\", \"code\": \"re.compile('\\d+')\"}\n```"
            << QStringList{"create [re.compile('\\d+')]"};
        // The // note breaks the JSON. Here the answer has two backslashes before the n, and the
        // fallback turns them into a real line break.
        QTest::newRow("broken JSON read by the fallback")
            << "```json\n{\"action\": \"fix_cell\", \"cell_index\": 2, \"code\": \"a\\\\nb\", "
               "\"description\": "
               "\"fixed\" // note\n}\n```"
            << QStringList{"fix #2 [a\nb] (fixed)"};
        // The trailing comma breaks the JSON. With one backslash before the n, the fallback leaves
        // backslash and n as two characters, unlike the row above.
        QTest::newRow("fallback keeps a single backslash-n")
            << "```json\n{\"action\": \"execute_code\", \"code\": \"a\\nb\",}\n```"
            << QStringList{"run code [a\\nb]"};
        QTest::newRow("an index written as a string fails without fallback")
            << "```json\n{\"action\": \"read_cell\", \"cell_index\": \"0\"}\n```"
            << QStringList{"error: \"cell_index\" must be an integer"};
        QTest::newRow("code that is not a string fails")
            << "```json\n{\"action\": \"create_cell\", \"code\": 5}\n```"
            << QStringList{"error: \"code\" must be a string"};
        QTest::newRow("unknown action and undecodable block do nothing")
            << "```json\n{\"action\": \"delete_everything\"}\n```\n```json\n{not json at all}\n```"
            << QStringList{"nothing", "nothing"};
        // A python block is not taken for an action, so sample code in an explanation proposes
        // nothing.
        QTest::newRow("no blocks") << "Just an explanation.\n```python\nprint(1)\n```" << QStringList();
    }

    void modelOutputs()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        QCOMPARE(outcomes(answer), expected);
    }
};

HL_REGISTER_TEST(AssistantActionsTest);
#include "tst_assistant_actions.moc"
