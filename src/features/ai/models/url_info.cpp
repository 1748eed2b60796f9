/*
 * Converts one web source from and to its JSON object; writing puts out all three members, so one
 * that was absent on reading comes back as an empty text.
 */
#include "features/ai/models/url_info.h"

#include "base/json/json_row.h"

namespace hl {

UrlInfo UrlInfo::fromJson(const QJsonObject &json)
{
    const JsonRow reader(json, QStringLiteral("link"));
    return {reader.textOrEmpty(u"title"), reader.textOrEmpty(u"url"), reader.textOrEmpty(u"snippet")};
}

QJsonObject UrlInfo::toJson() const
{
    return {
        {QStringLiteral("title"), title}, {QStringLiteral("url"), url}, {QStringLiteral("snippet"), snippet}};
}

} // namespace hl
