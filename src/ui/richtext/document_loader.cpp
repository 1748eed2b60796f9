#include "ui/richtext/document_loader.h"

#include "ui/richtext/document_style.h"
#include "ui/richtext/document_writer.h"

#include <QTextCursor>
#include <QTextDocument>

#include <variant>

namespace hl::richtext {

namespace {

struct TextPiece
{
    QString text;
    QJsonObject attributes;
};

struct Line
{
    QList<std::variant<TextPiece, QJsonObject>> pieces;
    QJsonObject attributes;
};

class LineBuilder
{
public:
    QList<Line> lines;
    CarriedOperations carried;

    void add(const document::DeltaOperation &operation)
    {
        switch (operation.kind()) {
        case document::DeltaOperation::Kind::Unknown:
            carried.append(m_position, operation);
            return;
        case document::DeltaOperation::Kind::Embed:
            m_open.pieces.append(operation.toJson().toObject());
            m_openHasContent = true;
            m_position += 1;
            return;
        case document::DeltaOperation::Kind::Text:
            addText(operation.insertText(), operation.attributes());
            return;
        }
    }

    void finish()
    {
        if (m_openHasContent || lines.isEmpty())
            lines.append(std::move(m_open));
    }

private:
    void addText(const QString &text, const QJsonObject &attributes)
    {
        m_position += int(text.size());
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype end = text.indexOf(u'\n', start);
            const qsizetype stop = end < 0 ? text.size() : end;
            if (stop > start) {
                m_open.pieces.append(TextPiece{text.mid(start, stop - start), attributes});
                m_openHasContent = true;
            }
            if (end < 0)
                break;
            m_open.attributes = attributes;
            lines.append(std::move(m_open));
            m_open = {};
            m_openHasContent = false;
            start = end + 1;
        }
    }

    Line m_open;
    bool m_openHasContent = false;
    int m_position = 0;
};

} // namespace

CarriedOperations loadDocument(QTextDocument &target, const document::NoteDocument &document,
                               const DocumentStyle &style)
{
    LineBuilder builder;
    for (const document::DeltaOperation &operation : document.operations())
        builder.add(operation);
    builder.finish();

    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    DocumentWriter writer(cursor, style);
    bool first = true;
    for (const Line &line : std::as_const(builder.lines)) {
        const QTextBlockFormat blockFormat = style.blockFormat(line.attributes);
        const QTextCharFormat blockCharFormat = style.textFormat({}, line.attributes);
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(blockCharFormat);
            first = false;
        } else {
            cursor.insertBlock(blockFormat, blockCharFormat);
        }
        for (const auto &piece : line.pieces) {
            if (const auto *text = std::get_if<TextPiece>(&piece))
                writer.insertText(text->text, text->attributes);
            else
                writer.insertEmbed(std::get<QJsonObject>(piece));
        }
    }
    cursor.endEditBlock();
    return std::move(builder.carried);
}

} // namespace hl::richtext
