/*
 * Collects hits page by page: a form is posted, the answer decoded and parsed, unseen addresses
 * are added, and the form found in that page becomes the next request's body. Pages must be
 * fetched in sequence, since each one supplies the fields for the one after it.
 */
#include "web/search/duckduckgo_search.h"

#include "base/error/app_exception.h"
#include "base/net/form_body.h"
#include "web/net/html_body_decoding.h"
#include "web/search/duckduckgo_results_page.h"
#include "web/search/proxy_address.h"

#include <QSet>
#include <QUrl>

namespace hl::web {

namespace {

// A runaway "Next" chain must end somewhere.
constexpr int maxPages = 10;

// No address means an explicitly direct connection. One that cannot be parsed throws while the
// search object is being constructed, so no request goes out without the proxy that was asked for.
QNetworkProxy proxyFrom(const std::optional<QString> &address)
{
    if (!address)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const std::optional<QNetworkProxy> proxy = parseProxyAddress(*address);
    if (!proxy)
        throw AppException(QStringLiteral("The proxy address is not of the form user:password@host:port"));
    return *proxy;
}

} // namespace

DuckDuckGoSearch::DuckDuckGoSearch(QUrl endpoint, Headers headers, const std::optional<QString> &proxyAddress)
    : m_endpoint(std::move(endpoint)), m_headers(std::move(headers)), m_fetcher(proxyFrom(proxyAddress))
{
}

// A `maxResults` of zero or less returns an empty list without sending a request. A failure on a
// later page ends the whole search, and the hits gathered so far are not returned.
QCoro::Task<QList<DuckDuckGoHit>> DuckDuckGoSearch::text(QString query, int maxResults)
{
    QList<DuckDuckGoHit> hits;
    QSet<QString> seen;
    QList<std::pair<QString, QString>> form{{QStringLiteral("q"), query},
                                            {QStringLiteral("b"), QString()},
                                            {QStringLiteral("kl"), QStringLiteral("wt-wt")}};
    for (int page = 0; page < maxPages && hits.size() < maxResults; ++page) {
        WebRequest request;
        request.method = "POST";
        request.url = m_endpoint;
        request.headers = m_headers;
        request.headers.append(
            std::pair<QByteArray, QByteArray>("Content-Type", "application/x-www-form-urlencoded"));
        request.body = formBody(form);
        request.timeout = std::chrono::seconds(20);
        const WebResponse response = co_await m_fetcher.fetch(std::move(request));
        if (response.status != 200)
            throw AppException(QStringLiteral("DuckDuckGo answered HTTP %1").arg(response.status));

        const DuckDuckGoResultsPage results =
            DuckDuckGoResultsPage::parse(decodeHtmlBody(response.body, response.contentType));
        for (const DuckDuckGoHit &hit : results.hits) {
            if (hits.size() >= maxResults)
                break;
            // The first occurrence of an address keeps its place; repeats do not count towards
            // `maxResults`.
            if (!seen.contains(hit.href)) {
                seen.insert(hit.href);
                hits.append(hit);
            }
        }
        // A page without hits ends the search even if it offers a next form. A page of repeats
        // only does not, so the page limit bounds that case.
        if (results.hits.isEmpty() || results.nextPageForm.isEmpty())
            break;
        form = results.nextPageForm;
    }
    co_return hits;
}

} // namespace hl::web
