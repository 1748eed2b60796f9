/*
 * Builds the texts that pass between the editor and the model. buildSystemPrompt and
 * spaceResearchPrompt wrap the fixed texts around the current cells or the search hits,
 * extractUserResponse strips the action blocks from an answer for display, and executionNotice
 * words the result of a run. Everything is computed from the arguments, with no state kept between
 * calls. The file-local helpers shorten long values and give absent ones a defined text, so
 * incomplete input still yields a complete prompt.
 */
#include "features/automation/models/assistant_prompts.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace hl {

namespace {

// The first `limit` characters and "..." when the text is longer.
QString cut(const QString &text, int limit)
{
    // A text of exactly limit characters stays whole. With a limit of 80, a text of 81 becomes 80
    // plus three dots.
    return text.size() > limit ? text.left(limit) + u"..." : text;
}

QString cellListing(const QList<CodeCell> &cells)
{
    if (cells.isEmpty())
        return QStringLiteral("No code cells exist yet.");
    QStringList lines;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString &code = cells.at(i).code;
        const QString shown = code.trimmed().isEmpty() ? QStringLiteral("[EMPTY]") : cut(code, 80);
        // Numbered from 0, the same index the model must send back as cell_index.
        lines.append(u"Cell " + QString::number(i) + u": " + shown);
    }
    return lines.join(u'\n');
}

// The order of the checks decides: a running cell is reported as running even if it still carries
// an error, and an error hides any output.
QString cellStatus(const CodeCell &cell)
{
    if (cell.isExecuting)
        return QStringLiteral("⏳ Status: Currently executing...\n");
    if (cell.error)
        return u"❌ Status: Error occurred\nError: " + cut(*cell.error, 100) + u'\n';
    // No output at all means ready to run, whereas an empty output counts as a successful run that
    // printed nothing.
    if (!cell.output)
        return QStringLiteral("⏸️ Status: Ready for execution\n");
    QString status = QStringLiteral("✅ Status: Successfully executed\n");
    if (!cell.output->trimmed().isEmpty())
        status += u"Output: " + cut(*cell.output, 150) + u'\n';
    if (cell.lastRun)
        status += u"Executed at: " + cell.lastRun->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\n';
    return status;
}

QString plainText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Uses the default format with six significant digits: 3.0 prints as 3, but 1234567 as
    // 1.23457e+06.
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return QStringLiteral("null");
    // Reached for arrays, objects and missing keys, so an absent field prints as nothing, while an
    // explicit null prints as "null".
    return {};
}

QString percent(const QJsonValue &fraction)
{
    // 0.8734 gives "87.3". A missing or non-numeric value counts as 0 and gives "0.0".
    return QString::number(fraction.toDouble() * 100, 'f', 1);
}

} // namespace

QString AssistantPrompts::buildSystemPrompt(const AssistantEditorState &editor)
{
    QString prompt = codingIntro();
    prompt += editor.isSessionActive ? QStringLiteral("Yes") : QStringLiteral("No");
    prompt += u"\n- Current Code Cells: " + QString::number(editor.cells.size()) + u'\n';
    // Added in full, unlike the errors of single cells, which cellStatus cuts at 100 characters.
    if (editor.lastError)
        prompt += u"- Last Error: " + *editor.lastError;
    prompt += u"\n\n";
    prompt += buildExecutionContext(editor.cells);
    prompt += responseFormat();
    prompt += QString::number(editor.cells.size()) + u'\n';
    prompt += cellListing(editor.cells);
    prompt += closingNotes();
    return prompt;
}

QString AssistantPrompts::buildExecutionContext(const QList<CodeCell> &cells)
{
    if (cells.isEmpty())
        return {};
    QString context = QStringLiteral("## Recent Execution Context:\n");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const CodeCell &cell = cells.at(i);
        // Skipped cells still use up their number: if cell 1 is blank, the headings read Cell 0
        // and Cell 2, so they stay valid as cell_index.
        if (cell.code.trimmed().isEmpty())
            continue;
        context += u"### Cell " + QString::number(i) + u":\n```python\n" + cut(cell.code, 200) + u"\n```\n" +
                   cellStatus(cell) + u'\n';
    }
    return context;
}

QString AssistantPrompts::extractUserResponse(const QString &answer)
{
    // The same pattern as in AssistantAction::blocksOf, without the capture. Keep the two alike,
    // or blocks taken as actions would show up in the displayed answer.
    static const QRegularExpression block(QStringLiteral("```json\\s*\\{[\\s\\S]*?\\}\\s*```"));
    static const QRegularExpression blankLines(QStringLiteral("\\n\\s*\\n\\s*\\n"));
    QString shown = answer;
    shown.remove(block);
    shown = shown.trimmed();
    // Done after the removal, because a block cut from between two paragraphs leaves the blank
    // lines of both sides: four line breaks in a row become two.
    shown.replace(blankLines, QStringLiteral("\n\n"));
    return shown;
}

QString AssistantPrompts::spaceResearchPrompt(const QString &question, const QList<QJsonObject> &hits)
{
    // Gives an empty object when there are no hits, so the strategy and analysis lines stay blank.
    // Otherwise both come from the first hit alone.
    const QJsonObject first = hits.value(0);
    QStringList blocks;
    for (const QJsonObject &hit : hits.mid(0, maxSpaceHits)) {
        blocks.append(u"출처: " + plainText(hit.value(u"space_title")) + u"\n관련도: " +
                      percent(hit.value(u"max_similarity")) + u"% (최고) / " +
                      percent(hit.value(u"avg_similarity")) + u"% (평균)\n매칭 수: " +
                      plainText(hit.value(u"query_count")) + u"개 쿼리\n내용:\n" +
                      plainText(hit.value(u"content")).trimmed() + u'\n');
    }
    return QStringLiteral("You are an advanced research assistant analyzing information from multiple Space "
                          "documents.\n\nOriginal Question: ") +
           question + u"\nSearch Strategy: " + plainText(first.value(u"search_strategy")) +
           u"\nSearch Analysis: " + plainText(first.value(u"decomposition_reasoning")) +
           u"\n\nMulti-Query Search Results:\n" + blocks.join(QStringLiteral("\n---\n\n")) + spaceExpertise();
}

QString AssistantPrompts::executionNotice(int cellIndex, const std::optional<QString> &output,
                                          const std::optional<QString> &error, const QString &code)
{
    QString notice;
    // A negative index marks code that was run without a cell.
    const bool direct = cellIndex < 0;
    if (error) {
        notice = direct ? QStringLiteral("❌ Direct execution failed:")
                        : u"❌ Cell " + QString::number(cellIndex + 1) + u" execution failed:";
        // Counts from 1 for the reader, so index 0 appears as Cell 1, unlike the numbering from 0
        // in the prompts.
        notice += u"\n🔴 Error: " + *error;
    } else {
        notice = direct ? QStringLiteral("✅ Direct execution completed")
                        : u"✅ Cell " + QString::number(cellIndex + 1) + u" executed successfully";
        if (output && !output->trimmed().isEmpty())
            notice += u"\n📤 Output: " + *output;
    }
    // Only the code is shortened; output and error go in whole.
    return notice + u"\n💻 Code: " + cut(code, 100);
}

} // namespace hl
