/*
 * Turns strings and embed operations into formatted characters at the caller's cursor, which moves
 * along as they go in. Text is cut twice: insertText() splits it at "\n" and opens blocks, then
 * insertRun() takes out the characters the text layer would read as boundaries. The looks come
 * from the shared style and depend on the line's attributes as well as the run's, so a block needs
 * its format before text is written into it.
 */
#include "ui/richtext/document_writer.h"

#include "ui/richtext/document_style.h"
#include "ui/richtext/format_properties.h"

#include <QTextBlock>

namespace hl::richtext {

QJsonObject lineAttributesAt(const QTextCursor &cursor)
{
    return cursor.block().blockFormat().property(LineAttributesProperty).toJsonObject();
}

DocumentWriter::DocumentWriter(QTextCursor &cursor, const DocumentStyle &style)
    : m_cursor(cursor), m_style(style)
{
}

void DocumentWriter::insertText(const QString &text, const QJsonObject &attributes)
{
    // Read once for the whole text, since the blocks inserted below carry this same map.
    QJsonObject lineAttributes = lineAttributesAt(m_cursor);
    qsizetype start = 0;
    // The bound includes the size so that text after a final "\n" is handled too: "a\n" writes
    // "a", opens a block, then ends on an empty run.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        insertRun(text.mid(start, end - start), attributes, lineAttributes);
        if (end == text.size())
            break;
        // The line splits: both halves keep its attributes, as the line break they end with has them.
        m_cursor.insertBlock(m_style.blockFormat(lineAttributes), m_style.textFormat({}, lineAttributes));
        start = end + 1;
    }
}

void DocumentWriter::insertRun(const QString &text, const QJsonObject &attributes,
                               const QJsonObject &lineAttributes)
{
    // Without boundary characters the whole run goes in with one insertion, and an empty one
    // inserts nothing.
    if (std::none_of(text.begin(), text.end(), isBlockBoundaryCharacter)) {
        if (!text.isEmpty())
            m_cursor.insertText(text, m_style.textFormat(attributes, lineAttributes));
        return;
    }
    qsizetype start = 0;
    // Goes one step past the end to write the last stretch: "a\rb" becomes "a", one object
    // character, then "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isBlockBoundaryCharacter(text.at(i)))
            continue;
        if (i > start)
            m_cursor.insertText(text.mid(start, i - start), m_style.textFormat(attributes, lineAttributes));
        if (i < text.size())
            m_cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                                m_style.literalFormat(text.at(i).unicode(), attributes, lineAttributes));
        start = i + 1;
    }
}

void DocumentWriter::insertEmbed(const QJsonObject &operation)
{
    insertEmbed(operation, lineAttributesAt(m_cursor));
}

void DocumentWriter::insertEmbed(const QJsonObject &operation, const QJsonObject &lineAttributes)
{
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                        m_style.embedFormat(operation, lineAttributes));
}

} // namespace hl::richtext
