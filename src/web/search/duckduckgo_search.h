#pragma once

#include "web/net/web_fetcher.h"
#include "web/search/duckduckgo_hit.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

#include <QCoroTask>

namespace hl::web {

// DuckDuckGo's text search over its HTML results at `endpoint`, following the "Next" form
// until enough hits came. Every request carries the given headers and goes through the proxy when
// one is given. Failures throw AppException.
class DuckDuckGoSearch
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // `proxyAddress` as parseProxyAddress() reads it; one that does not parse is an error.
    DuckDuckGoSearch(QUrl endpoint, Headers headers, const std::optional<QString> &proxyAddress);

    // At most `maxResults` hits, in the engine's order, each address once.
    QCoro::Task<QList<DuckDuckGoHit>> text(QString query, int maxResults);

private:
    QUrl m_endpoint;
    Headers m_headers;
    WebFetcher m_fetcher;
};

} // namespace hl::web
