/*
 * Turns the "urls" object of an answer into two lists of sources, reading both the same way and
 * stopping with AppException at the first part of the wrong kind.
 */
#include "features/ai/models/chat_response.h"

#include "base/error/app_exception.h"
#include "base/json/json_row.h"

#include <QJsonArray>
#include <QJsonValue>

namespace hl {

namespace {

QList<UrlInfo> urlList(const QJsonObject &urls, QStringView key)
{
    const QJsonArray entries =
        JsonRow(urls, QStringLiteral("answer's urls")).optionalList(key).value_or(QJsonArray());
    QList<UrlInfo> list;
    for (const QJsonValue &entry : entries) {
        // Checked first because toObject() on anything else gives an empty object, which would
        // pass as a link with three empty texts.
        if (!entry.isObject())
            throw AppException(u"an entry of \"" + key.toString() + u"\" is not a map");
        list.append(UrlInfo::fromJson(entry.toObject()));
    }
    return list;
}

} // namespace

ChatResponse ChatResponse::fromJson(const QJsonObject &json)
{
    const QJsonValue urls = json.value(u"urls");
    if (!urls.isObject())
        throw AppException(QStringLiteral("\"urls\" is not a map"));
    const QJsonObject object = urls.toObject();
    return {urlList(object, u"referenced_urls"), urlList(object, u"search_result_urls")};
}

} // namespace hl
