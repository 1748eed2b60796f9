/*
 * Walks an answer line by line, holding the fence that is open, or an empty string while in plain
 * text. Lines gather in one of two lists, which become a part when a fence opens, a fence closes
 * or the input ends.
 */
#include "features/ai/views/conversation/answer_part.h"

#include <QRegularExpression>
#include <QStringList>

namespace hl {

namespace {

// A fence line: up to three spaces, then three or more backticks or tildes, then the language.
const QRegularExpression &fenceLine()
{
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(`{3,}|~{3,})\\s*([^`\\s]*)"));
    return fence;
}

} // namespace

QList<AnswerPart> AnswerPart::split(const QString &markdown)
{
    QList<AnswerPart> parts;
    QStringList text;
    QStringList code;
    QString fence;
    QString language;
    const auto closeText = [&] {
        // Blank text between two code blocks makes no part; other text keeps its surrounding blank
        // lines.
        if (!text.join(u'\n').trimmed().isEmpty())
            parts.append({false, text.join(u'\n'), {}});
        text.clear();
    };
    for (const QString &line : markdown.split(u'\n')) {
        if (fence.isEmpty()) {
            const QRegularExpressionMatch opening = fenceLine().match(line);
            if (!opening.hasMatch()) {
                text.append(line);
                continue;
            }
            closeText();
            fence = opening.captured(1);
            language = opening.captured(2);
            continue;
        }
        const QString trimmed = line.trimmed();
        // A closing line holds nothing but the opening character, at least as many times: after
        // ~~~~, a line of ~~~ is still code, while ~~~~~ closes the block.
        if (trimmed.startsWith(fence) && trimmed.count(fence.front()) == trimmed.size()) {
            parts.append({true, code.join(u'\n'), language});
            code.clear();
            fence.clear();
            continue;
        }
        code.append(line);
    }
    // Opening a fence empties the text list, so at most one of these last two steps adds a part.
    if (!fence.isEmpty())
        parts.append({true, code.join(u'\n'), language});
    closeText();
    return parts;
}

} // namespace hl
