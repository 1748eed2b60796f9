#include "document/text_inserts.h"

#include "document/white_space.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace hl::document {

namespace {

QString textInsertOf(const QJsonValue &operation)
{
    const QJsonValue insert = operation.toObject().value(QStringLiteral("insert"));
    return insert.isString() ? insert.toString() : QString();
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
        text += textInsertOf(operation);
    }
    static const QRegularExpression lineBreaks(QStringLiteral("\n+"));
    text.replace(lineBreaks, QStringLiteral(" "));
    return trimWhiteSpace(text).toString();
}

} // namespace hl::document
