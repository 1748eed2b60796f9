#pragma once

#include <QTextFormat>

namespace hl::richtext {

// Where the note document lives inside a QTextDocument. The delta is the truth: every character
// format carries the attribute map of its run, every block format the attribute map of the line
// break that ends it, and the look (fonts, colours, margins) is derived from those maps.
enum FormatProperty {
    // QJsonObject: a text run's attributes, exactly as the document had them.
    InlineAttributesProperty = QTextFormat::UserProperty + 1,
    // QJsonObject: the line break's attributes.
    LineAttributesProperty,
    // QJsonObject: an embed's whole operation, as read (insert, attributes and any other key).
    EmbedOperationProperty,
    // int: a character the text layer would take for a block boundary, kept as an object of its own.
    LiteralCharacterProperty,
    // int: a hash of the embed's operation, so that formats of different embeds hash apart.
    EmbedHashProperty,
};

enum ObjectType {
    EmbedObject = QTextFormat::UserObject + 1,
    LiteralCharacterObject,
};

} // namespace hl::richtext
