#pragma once

#include <QJsonObject>
#include <QString>
#include <QTextCursor>

namespace hl::richtext {

class DocumentStyle;

// Writes document content at a text cursor in the formats of the document style. Text goes in as
// it is: a "\n" starts a new line carrying the current line's attributes, and characters the text
// layer would take for line boundaries ("\r", U+2029 and its two frame marks) are kept as objects of
// one position each, so that positions and text both survive.
class DocumentWriter
{
public:
    DocumentWriter(QTextCursor &cursor, const DocumentStyle &style);

    void insertText(const QString &text, const QJsonObject &attributes);
    // Text without line breaks, on a line whose attributes the caller knows.
    void insertRun(const QString &text, const QJsonObject &attributes, const QJsonObject &lineAttributes);
    // `operation` is the embed's whole operation (insert and attributes).
    void insertEmbed(const QJsonObject &operation);
    void insertEmbed(const QJsonObject &operation, const QJsonObject &lineAttributes);

private:
    QTextCursor &m_cursor;
    const DocumentStyle &m_style;
};

// Characters that QTextCursor::insertText would turn into a block boundary.
inline bool isBlockBoundaryCharacter(QChar character)
{
    return character == u'\r' || character == QChar::ParagraphSeparator || character == u'\uFDD0' ||
           character == u'\uFDD1';
}

// The attribute map of the line `cursor` stands in.
QJsonObject lineAttributesAt(const QTextCursor &cursor);

} // namespace hl::richtext
