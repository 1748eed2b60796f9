/*
 * Flattens a text document into a string by walking its blocks and their fragments.
 */
#include "ui/richtext/document_reader.h"

#include "ui/richtext/format_properties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>

namespace hl::richtext {

namespace {

QString fragmentText(const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    // The real character sits in the format, not in the fragment's text; it is repeated because
    // equal neighbours can share one fragment.
    if (format.objectType() == LiteralCharacterObject)
        return QString(fragment.length(), QChar(char16_t(format.intProperty(LiteralCharacterProperty))));
    return fragment.text();
}

} // namespace

QString plainText(const QTextDocument &source)
{
    QString text;
    text.reserve(source.characterCount());
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            text += fragmentText(it.fragment());
        // Fragments leave out the block separator, so it is added here, after the last block too.
        text += u'\n';
    }
    return text;
}

} // namespace hl::richtext
