#include "features/ai/models/url_info.h"

#include "features/ai/models/json_member.h"

namespace hl {

UrlInfo UrlInfo::fromJson(const QJsonObject &json)
{
    return {textMember(json, u"title"), textMember(json, u"url"), textMember(json, u"snippet")};
}

QJsonObject UrlInfo::toJson() const
{
    return {
        {QStringLiteral("title"), title}, {QStringLiteral("url"), url}, {QStringLiteral("snippet"), snippet}};
}

} // namespace hl
