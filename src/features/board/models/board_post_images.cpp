/*
 * Reads and rewrites the image embeds in a post's body, a JSON array of operations. The public
 * functions share one test for what an image is, imageSourceOf, and the rewriting ones build a new
 * array, leaving the given one as it was.
 */
#include "features/board/models/board_post_images.h"

#include "features/board/models/board_image_address.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace hl {

namespace {

const QString insertKey = QStringLiteral("insert");
const QString imageKey = QStringLiteral("image");

// The source of an image embed operation, or none for any other operation.
std::optional<QString> imageSourceOf(const QJsonValue &operation)
{
    // An operation that is not an object reads as an empty one and so counts as no image.
    const QJsonValue insert = operation.toObject().value(insertKey);
    if (!insert.isObject() || !insert.toObject().contains(imageKey))
        return std::nullopt;
    // A source that is not a string becomes an empty string, not none, so the operation is still
    // treated as an image.
    return insert.toObject().value(imageKey).toString();
}

QJsonObject withSource(const QJsonValue &operation, const QString &source)
{
    // JSON objects are copied by value, so the changed embed has to be put back into its
    // operation. Other keys of both survive.
    QJsonObject changed = operation.toObject();
    QJsonObject embed = changed.value(insertKey).toObject();
    embed.insert(imageKey, source);
    changed.insert(insertKey, embed);
    return changed;
}

} // namespace

QStringList imageSources(const QJsonArray &content)
{
    QStringList sources;
    for (const QJsonValue &operation : content) {
        if (const std::optional<QString> source = imageSourceOf(operation))
            sources.append(*source);
    }
    return sources;
}

QJsonArray withImageSources(const QJsonArray &content, const QHash<QString, QString> &replacements,
                            const QUrl &backendUrl)
{
    QJsonArray stored;
    for (const QJsonValue &operation : content) {
        // Replacements are looked up first, so a local path with a replacement is kept; the
        // replacement itself is not checked for being drawable.
        const std::optional<QString> source = imageSourceOf(operation);
        if (!source)
            stored.append(operation);
        else if (replacements.contains(*source))
            stored.append(withSource(operation, replacements.value(*source)));
        else if (!drawableImageAddress(*source, backendUrl).isEmpty())
            stored.append(operation);
    }
    return stored;
}

QJsonArray drawableContent(const QJsonArray &content, const QUrl &backendUrl)
{
    QJsonArray shown;
    for (const QJsonValue &operation : content) {
        const std::optional<QString> source = imageSourceOf(operation);
        // The operation stays in place with an empty source, so the body keeps its number and
        // order of operations, unlike in withImageSources.
        if (source && drawableImageAddress(*source, backendUrl).isEmpty())
            shown.append(withSource(operation, QString()));
        else
            shown.append(operation);
    }
    return shown;
}

} // namespace hl
