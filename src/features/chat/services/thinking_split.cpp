/*
 * Splits an answer in two passes, first lifting out the closed think blocks, then sorting the
 * paragraphs left over by their wording.
 */
#include "features/chat/services/thinking_split.h"

#include <QRegularExpression>
#include <QStringList>

namespace hl {

ThinkingSplit ThinkingSplit::_parseThinkingContent(const QString &text)
{
    // The lazy match ends each block at its own closing tag; a greedy one would swallow the text
    // between two blocks.
    static const QRegularExpression block(QStringLiteral("<think>(.*?)</think>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList thinking;
    for (const QRegularExpressionMatch &match : block.globalMatch(text)) {
        const QString inner = match.captured(1).trimmed();
        if (!inner.isEmpty())
            thinking.append(inner);
    }

    QString rest = text;
    rest.remove(block);
    QStringList normal;
    for (const QString &part : rest.split(QStringLiteral("\n\n"))) {
        const QString trimmed = part.trimmed();
        if (trimmed.contains(u"Function") || trimmed.startsWith(u"Extracted content"))
            thinking.append(trimmed);
        else if (!trimmed.isEmpty())
            normal.append(trimmed);
    }

    const QString joined = thinking.join(QStringLiteral("\n\n"));
    // Hands back the untouched text, not the trimmed and rejoined paragraphs.
    if (joined.isEmpty())
        return {QString(), text};
    return {joined, normal.join(QStringLiteral("\n\n"))};
}

} // namespace hl
