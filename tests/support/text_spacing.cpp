/*
 * Walks every block of a document and collects the text of those with another line height type or
 * value; an offending empty block adds an empty string.
 */
#include "support/text_spacing.h"

#include <QTextBlock>
#include <QTextDocument>

namespace hl::test {

QStringList blocksNotSpacedAt(const QTextDocument &document, int percent)
{
    QStringList unspaced;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() != QTextBlockFormat::ProportionalHeight || format.lineHeight() != percent)
            unspaced.append(block.text());
    }
    return unspaced;
}

} // namespace hl::test
