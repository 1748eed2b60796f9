#pragma once

#include "features/ai/models/url_info.h"

#include <QJsonObject>
#include <QList>

namespace hl {

// The sources of one web-search answer.
struct ChatResponse
{
    QList<UrlInfo> referencedUrls;   // the pages the answer cites
    QList<UrlInfo> searchResultUrls; // every search result

    // Reads {"urls": {"referenced_urls": [...], "search_result_urls": [...]}}; an absent or null list
    // is empty. Throws AppException when "urls" is no object or a list or entry has the wrong kind.
    static ChatResponse fromJson(const QJsonObject &json);

    friend bool operator==(const ChatResponse &, const ChatResponse &) = default;
};

} // namespace hl
