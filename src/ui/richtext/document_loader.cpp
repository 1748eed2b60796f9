#include "ui/richtext/document_loader.h"

#include "ui/richtext/document_style.h"
#include "ui/richtext/document_writer.h"

#include <QTextCursor>
#include <QTextDocument>

namespace hl::richtext {

namespace {

// First pass: the attributes of every line (those of the "\n" that ends it, none for a last line
// without one) and the elements that take no position.
QList<QJsonObject> lineAttributes(const document::NoteDocument &document, CarriedOperations &carried)
{
    QList<QJsonObject> lines;
    int position = 0;
    for (const document::DeltaOperation &operation : document.operations()) {
        if (operation.kind() == document::DeltaOperation::Kind::Unknown) {
            carried.append(position, operation);
            continue;
        }
        position += int(operation.length());
        if (!operation.isText())
            continue;
        const qsizetype breaks = operation.insertText().count(u'\n');
        if (breaks == 0)
            continue;
        const QJsonObject attributes = operation.attributes();
        for (qsizetype i = 0; i < breaks; ++i)
            lines.append(attributes);
    }
    return lines;
}

} // namespace

CarriedOperations loadDocument(QTextDocument &target, const document::NoteDocument &document,
                               const DocumentStyle &style)
{
    CarriedOperations carried;
    const QList<QJsonObject> lines = lineAttributes(document, carried);
    qsizetype line = 0;
    const auto attributesOf = [&lines](qsizetype index) {
        return index < lines.size() ? lines.at(index) : QJsonObject();
    };

    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    DocumentWriter writer(cursor, style);
    QJsonObject current = attributesOf(0);
    cursor.setBlockFormat(style.blockFormat(current));
    cursor.setBlockCharFormat(style.textFormat({}, current));
    // A line break ends the current block; the next block starts when content or another break follows.
    bool lastWasBreak = false;
    const auto openLine = [&] {
        if (!lastWasBreak)
            return;
        current = attributesOf(++line);
        cursor.insertBlock(style.blockFormat(current), style.textFormat({}, current));
        lastWasBreak = false;
    };
    for (const document::DeltaOperation &operation : document.operations()) {
        if (operation.isEmbed()) {
            openLine();
            writer.insertEmbed(operation.toJson().toObject(), current);
            continue;
        }
        if (!operation.isText() || operation.insertText().isEmpty())
            continue;
        const QString &text = operation.insertText();
        const QJsonObject attributes = operation.attributes();
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype end = text.indexOf(u'\n', start);
            const qsizetype stop = end < 0 ? text.size() : end;
            if (stop > start) {
                openLine();
                writer.insertRun(start == 0 && stop == text.size() ? text : text.mid(start, stop - start),
                                 attributes, current);
            }
            if (end < 0)
                break;
            openLine();
            lastWasBreak = true;
            start = end + 1;
        }
    }
    cursor.endEditBlock();
    return carried;
}

LoadedDocument buildDocument(const document::NoteDocument &document, const DocumentStyle &style)
{
    // A new text document rather than an old one refilled: nothing lays it out or moves a caret
    // through it while it fills, and an editor showing it lays out only what it shows.
    LoadedDocument loaded{std::make_unique<QTextDocument>(), {}};
    loaded.text->setDefaultFont(style.baseFont());
    loaded.text->setDocumentMargin(12);
    // No width until an editor shows it: until then its layout, which it gets at once so that it
    // announces its changes, lays nothing out.
    loaded.text->setPageSize(QSizeF(0, 0));
    loaded.text->setUndoRedoEnabled(false);
    loaded.carried = loadDocument(*loaded.text, document, style);
    loaded.text->setUndoRedoEnabled(true);
    return loaded;
}

std::optional<document::NoteDocument> leadingLines(const document::NoteDocument &document, int lines,
                                                   qsizetype characters)
{
    QList<document::DeltaOperation> kept;
    qsizetype position = 0;
    int ended = 0;
    for (const document::DeltaOperation &operation : document.operations()) {
        if (!operation.isText()) {
            kept.append(operation);
            position += operation.length();
            continue;
        }
        const QString &text = operation.insertText();
        qsizetype start = 0;
        while (true) {
            const qsizetype end = text.indexOf(u'\n', start);
            if (end < 0)
                break;
            ++ended;
            if (ended >= lines || position + end + 1 >= characters) {
                if (end + 1 == text.size() && &operation == &document.operations().constLast())
                    return std::nullopt;
                kept.append(document::DeltaOperation::text(text.left(end + 1), operation.attributes()));
                return document::NoteDocument(std::move(kept));
            }
            start = end + 1;
        }
        kept.append(operation);
        position += operation.length();
    }
    return std::nullopt;
}

} // namespace hl::richtext
