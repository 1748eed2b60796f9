/*
 * Flattens stored note content into one string, in list order and with nothing put between the
 * pieces. Elements that aren't objects add nothing.
 */
#include "document/content_text.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::document {

QString contentText(const QJsonValue &content)
{
    if (content.isString())
        return content.toString();
    if (!content.isArray())
        return textForm(content);

    QString text;
    const QJsonArray operations = content.toArray();
    for (const QJsonValue &operation : operations) {
        if (!operation.isObject())
            continue;
        const QJsonObject map = operation.toObject();
        // Looks for the key itself, so an insert of null still reaches textForm.
        const auto insert = map.constFind(QStringLiteral("insert"));
        if (insert == map.constEnd())
            continue;
        text += textForm(*insert);
    }
    return text;
}

} // namespace hl::document
