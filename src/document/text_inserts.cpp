/*
 * Reads text straight from the stored JSON without building a document. One path joins only the
 * string inserts and tolerates malformed content; the other adds link names and refuses content of
 * the wrong shape.
 */
#include "document/text_inserts.h"

#include "document/embed.h"
#include "document/white_space.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace hl::document {

namespace {

QString textInsertOf(const QJsonValue &operation)
{
    // No type check is needed: a value that is not a map converts to an empty object, whose
    // missing key is not a string, so it ends as an empty text.
    const QJsonValue insert = operation.toObject().value(QStringLiteral("insert"));
    return insert.isString() ? insert.toString() : QString();
}

// A link reads as the name it shows; a picture or another editor's embed has no words.
QString shownTextOf(const QJsonValue &operation)
{
    const QJsonValue insert = operation.toObject().value(QStringLiteral("insert"));
    if (insert.isString())
        return insert.toString();
    const QJsonObject object = insert.toObject();
    // An embed is read as one key, its type, with one value. The check also keeps constBegin()
    // from being read on an empty object.
    if (object.size() != 1)
        return {};
    const Embed embed(object.constBegin().key(), object.constBegin().value());
    return embed.isLink() ? embed.text() : QString();
}

} // namespace

QString joinedTextInserts(const QJsonValue &content)
{
    QString text;
    const QJsonArray operations = content.toArray();
    for (const QJsonValue &operation : operations)
        text += textInsertOf(operation);
    return text;
}

std::optional<QString> singleLineText(const QJsonValue &content)
{
    if (!content.isArray())
        return std::nullopt;
    QString text;
    const QJsonArray operations = content.toArray();
    for (const QJsonValue &operation : operations) {
        if (!operation.isObject())
            return std::nullopt;
        text += shownTextOf(operation);
    }
    // Replacing after the join lets a run that spans two operations count as one: "a\n" and "\nb"
    // give "a b". The blank left by a final line break goes in the trim below.
    static const QRegularExpression lineBreaks(QStringLiteral("\n+"));
    text.replace(lineBreaks, QStringLiteral(" "));
    return trimWhiteSpace(text).toString();
}

} // namespace hl::document
