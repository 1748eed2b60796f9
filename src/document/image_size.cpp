/*
 * Reads the display size of an image from its attributes and writes a new one into a document.
 * Resizing works on a copy of the operation list and returns a new document, stopping at the first
 * match.
 */
#include "document/image_size.h"

namespace hl::document {

namespace {

constexpr double kDefaultWidth = 300;
constexpr double kDefaultHeight = 200;

double dimension(const QJsonValue &value, double fallback)
{
    if (value.isDouble())
        return value.toDouble();
    // Sizes stored as text count too: " 640 " gives 640, while "50%" does not parse and gives the
    // fallback.
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return fallback;
}

} // namespace

QSizeF imageDisplaySize(const QJsonObject &attributes)
{
    return {dimension(attributes.value(QStringLiteral("width")), kDefaultWidth),
            dimension(attributes.value(QStringLiteral("height")), kDefaultHeight)};
}

std::optional<NoteDocument> resizeImage(const NoteDocument &document, const QString &source, QSizeF size)
{
    QList<DeltaOperation> operations = document.operations();
    for (DeltaOperation &operation : operations) {
        const Embed embed = operation.insertEmbed();
        // Compares JSON values rather than texts, so an image whose value is not a text cannot
        // match an empty `source`.
        if (!operation.isEmbed() || !embed.isImage() || embed.value() != QJsonValue(source))
            continue;
        operation = DeltaOperation::embed(
            embed, {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}});
        return NoteDocument(std::move(operations));
    }
    return std::nullopt;
}

} // namespace hl::document
