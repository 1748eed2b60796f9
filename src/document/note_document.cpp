/*
 * Works out lengths, text forms, the title and image positions by walking the stored operations
 * afresh on each call, so no cached value has to follow the list.
 */
#include "document/note_document.h"

#include "document/embed_keys.h"
#include "document/title_rule.h"

#include <QJsonDocument>

namespace hl::document {

namespace {

// The image label is five characters long where the document counts one position, so offsets into
// the Builders text no longer match document positions after an image.
QString embedPlainText(const Embed &embed, NoteDocument::EmbedText embedText)
{
    if (embedText == NoteDocument::EmbedText::Builders && embed.isImage())
        return QStringLiteral("[이미지]");
    return QString(QChar(kObjectReplacement));
}

} // namespace

NoteDocument::NoteDocument(QList<DeltaOperation> operations) : m_operations(std::move(operations))
{
}

qsizetype NoteDocument::length() const
{
    qsizetype length = 0;
    for (const DeltaOperation &operation : m_operations)
        length += operation.length();
    return length;
}

QJsonArray NoteDocument::toJson() const
{
    QJsonArray json;
    for (const DeltaOperation &operation : m_operations)
        json.append(operation.toJson());
    return json;
}

QString NoteDocument::plainText(EmbedText embedText) const
{
    QString text;
    for (const DeltaOperation &operation : m_operations) {
        if (operation.isText())
            text += operation.insertText();
        else if (operation.isEmbed())
            text += embedPlainText(operation.insertEmbed(), embedText);
    }
    return text;
}

QString NoteDocument::comparisonText() const
{
    // Compact JSON writes map keys sorted, so equal lists always print alike.
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

// Relies on the default embed form: the title rule removes U+FFFC, but an image label from the
// Builders form would stay in the title.
QString NoteDocument::title() const
{
    return titleFromPlainText(plainText());
}

std::optional<qsizetype> NoteDocument::imagePosition(const QString &source) const
{
    qsizetype position = 0;
    for (const DeltaOperation &operation : m_operations) {
        if (operation.isEmbed()) {
            const Embed embed = operation.insertEmbed();
            // Returns before this image's own length is added, so an image after the text "ab" is
            // at 2. The values are compared as JSON, so an embed whose value is not a string does
            // not match.
            if (embed.isImage() && embed.value() == QJsonValue(source))
                return position;
        }
        position += operation.length();
    }
    return std::nullopt;
}

} // namespace hl::document
