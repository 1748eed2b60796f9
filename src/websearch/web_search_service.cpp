/*
 * Runs keyword searches and turns a web page into title, plain text and Markdown. A search takes
 * its client from a slot in the container, building it on first use with the backend's proxy
 * settings or the environment's, and then filters the hits by blacklist. Reading a page means
 * fetching, decoding and parsing it, stripping the furniture, and only then extracting, since all
 * extraction steps read the same altered document. Both operations turn whatever goes wrong into a
 * WebSearchException. The service keeps a reference to the container, which must outlive it.
 */
#include "websearch/web_search_service.h"

#include "backend/backend_client_provider.h"
#include "backend/functions/functions_client.h"
#include "backend/supabase_client.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "web/html/html_document.h"
#include "web/net/html_body_decoding.h"
#include "web/net/web_fetcher.h"
#include "web/search/duckduckgo_endpoint.h"
#include "web/search/duckduckgo_search.h"
#include "websearch/web_search_exception.h"

#include <QJsonObject>
#include <QUrl>

namespace hl {

namespace {

// Twice as many hits are requested as are kept, so up to 30 can be blacklisted and the list still
// be full.
constexpr int fetchedHits = 60;
constexpr int keptHits = 30;

// The container's search client: made by the first search, with the proxy then configured, and
// kept. A slot rather than the client itself, because making it awaits the backend.
struct SearchClientSlot
{
    // Null until a search has built it. If building throws, it stays null and the next search
    // tries again.
    std::shared_ptr<web::DuckDuckGoSearch> client;
};

const Provider<std::shared_ptr<SearchClientSlot>> searchClientSlotProvider{[](Ref &) {
    return std::make_shared<SearchClientSlot>();
}};

// A large web portal and the video-sharing site: their pages are no text to read.
QStringList defaultBlacklistDomains()
{
    return {QStringLiteral("naver.com"),   QStringLiteral("www.naver.com"),
            QStringLiteral("youtube.com"), QStringLiteral("www.youtube.com"),
            QStringLiteral("youtu.be"),    QStringLiteral("m.youtube.com")};
}

// Tells an unset variable from one set to an empty text: only the unset one gives nothing.
std::optional<QString> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

// A missing member and a JSON null both count as absent. Any other type that is not text throws,
// which sends _getIpRoyalProxyConfig to the environment.
std::optional<QString> textMember(const QJsonObject &data, const QString &key)
{
    const QJsonValue value = data.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw AppException(key + u" is not text");
    return value.toString();
}

} // namespace

const Provider<WebPageLimits> webPageLimitsProvider{[](Ref &) { return WebPageLimits{}; },
                                                    Disposal::AutoDispose};

WebSearchService::WebSearchService(ProviderContainer &providers)
    : m_providers(providers)
    , m_blacklistDomains(defaultBlacklistDomains())
    , m_pageFetcher(std::make_unique<web::WebFetcher>())
{
}

// Defined here because the header only declares WebFetcher, and unique_ptr needs the full type to
// delete it.
WebSearchService::~WebSearchService() = default;

// Asks the backend first and falls back to the environment after an exception, a reply that is not
// an object, or an incomplete one. Only the exception is logged.
QCoro::Task<IpRoyalProxyConfig> WebSearchService::_getIpRoyalProxyConfig(ProviderContainer &providers)
{
    try {
        const QJsonValue data = co_await providers.read(backendClientProvider)
                                    ->functions()
                                    .invoke(QStringLiteral("get-iproyal-proxy"));
        if (data.isObject()) {
            const QJsonObject reply = data.toObject();
            const std::optional<QString> auth = textMember(reply, QStringLiteral("proxyAuth"));
            const std::optional<QString> endpoint = textMember(reply, QStringLiteral("proxyEndpoint"));
            // Both parts must come from the same source: a reply with only one of them is dropped
            // whole, not completed from the environment.
            if (auth && endpoint)
                co_return IpRoyalProxyConfig{auth, endpoint};
        }
    } catch (...) {
        // Without the backend's proxy the environment's is used, or none.
        printWarning(u"Failed to get IpRoyal proxy config: " + errorText(std::current_exception()));
    }
    co_return IpRoyalProxyConfig{environmentValue("PROXY_AUTH"), environmentValue("PROXY_ENDPOINT")};
}

QCoro::Task<std::shared_ptr<web::DuckDuckGoSearch>>
WebSearchService::_createSearchInstance(ProviderContainer &providers)
{
    const IpRoyalProxyConfig config = co_await _getIpRoyalProxyConfig(providers);
    std::optional<QString> proxyAddress;
    // With either part missing the search connects directly, with no proxy address at all.
    if (!config.proxyAuth || !config.proxyEndpoint) {
        printLine(QStringLiteral("⚠️ 프록시 설정이 없어서 기본 연결 사용"));
    } else {
        QString address = u"http://" + *config.proxyAuth + u'@' + *config.proxyEndpoint;
        // Cuts the seven characters of the scheme just put in front, leaving the form
        // "user:password@host:port". The address carries the credentials, so the log line below
        // mentions only that a proxy is used.
        address.remove(address.indexOf(QLatin1String("http://")), 7);
        proxyAddress = address;
        printLine(QStringLiteral("🌐 프록시 사용"));
    }
    // Qt sets Accept-Encoding ("gzip, deflate") itself and then undoes the encoding; a header of our
    // own would turn that off.
    const web::DuckDuckGoSearch::Headers headers{
        {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/120.0.0.0 Safari/537.36"},
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8"},
        {"Accept-Language", "en-US,en;q=0.5"},
        {"Cache-Control", "no-cache"},
        {"Pragma", "no-cache"}};
    co_return std::make_shared<web::DuckDuckGoSearch>(providers.read(web::duckDuckGoEndpointProvider)->url(),
                                                      headers, proxyAddress);
}

bool WebSearchService::_isBlacklisted(const QString &url, const QStringList &domains,
                                      const QStringList &patterns)
{
    const QString lower = url.toLower();
    for (const QString &domain : domains) {
        if (lower.contains(domain.toLower())) {
            printLine(u"🚫 도메인 블랙리스트 필터링: " + url + u" (도메인: " + domain + u')');
            return true;
        }
    }
    for (const QString &pattern : patterns) {
        if (lower.contains(pattern.toLower())) {
            printLine(u"🚫 패턴 블랙리스트 필터링: " + url + u" (패턴: " + pattern + u')');
            return true;
        }
    }
    return false;
}

// The query is taken by value because the coroutine can still be running after the caller's string
// is gone.
QCoro::Task<QList<WebSearchResult>> WebSearchService::performWebSearch(QString query)
{
    try {
        // The slot is shared, so this copy keeps it alive while the client is being built, and the
        // assignment after the wait still has a target.
        const std::shared_ptr<SearchClientSlot> slot = m_providers.read(searchClientSlotProvider);
        if (!slot->client)
            slot->client = co_await _createSearchInstance(m_providers);
        // Held here too, so the client lives for this search whatever happens to the slot.
        const std::shared_ptr<web::DuckDuckGoSearch> client = slot->client;
        const QList<web::DuckDuckGoHit> hits = co_await client->text(query, fetchedHits);

        QList<WebSearchResult> results;
        for (const web::DuckDuckGoHit &hit : hits) {
            // Tested before the blacklist, so once 30 hits are kept the remaining ones are neither
            // checked nor logged.
            if (results.size() >= keptHits)
                break;
            if (!_isBlacklisted(hit.href, m_blacklistDomains, m_blacklistPatterns))
                results.append(WebSearchResult::fromSearchResult(hit));
        }
        printLine(u"🔍 검색 결과: " + QString::number(hits.size()) + u"개 중 " +
                  QString::number(results.size()) + u"개 선택");
        printLine(u"🚫 블랙리스트 도메인: " + m_blacklistDomains.join(QStringLiteral(", ")));
        printLine(u"🚫 블랙리스트 패턴: " + m_blacklistPatterns.join(QStringLiteral(", ")));
        co_return results;
    } catch (...) {
        throw WebSearchException(u"웹 검색 실패: " + WebSearchException::describe(std::current_exception()));
    }
}

QCoro::Task<WebPageContent> WebSearchService::extractWebPageContent(QString url)
{
    // Stands outside the try block, so this message reaches the caller without the extraction
    // prefix.
    if (url.isEmpty())
        throw WebSearchException(QStringLiteral("URL이 비어있습니다"));
    try {
        web::WebRequest request;
        request.url = QUrl(url);
        const WebPageLimits limits = m_providers.read(webPageLimitsProvider);
        request.timeout = limits.timeout;
        request.maxBytes = limits.maxBytes;
        const web::WebResponse response = co_await m_pageFetcher->fetch(std::move(request));
        // Only 200 is accepted; other success codes such as 204 fail as well.
        if (response.status != 200)
            throw WebSearchException(u"HTTP " + QString::number(response.status) +
                                     u": 페이지를 불러올 수 없습니다");

        const web::HtmlDocument document =
            web::HtmlDocument::parse(web::decodeHtmlBody(response.body, response.contentType));
        // Must come before the title and content steps, otherwise menus and scripts would be
        // scored and copied as text.
        _removeUnwantedElements(document);
        const QString title = _extractTitle(document);
        const QString content = _extractMainContent(document);
        // Separates two causes: a body that is missing or has no text at all is reported as
        // content loaded by iframe or JavaScript, while one with some text is reported as having
        // too little.
        if (content.size() < 50) {
            const web::HtmlNode body = document.body();
            if (body.isNull() || body.text().trimmed().isEmpty())
                throw WebSearchException(QStringLiteral("이 페이지는 iframe 또는 JavaScript를 사용하여 "
                                                        "콘텐츠를 로드합니다. 직접 접근할 수 없습니다."));
            throw WebSearchException(QStringLiteral("페이지에서 충분한 콘텐츠를 찾을 수 없습니다."));
        }
        QString markdown = toMarkdown(document);
        // Markdown under ten characters is taken as a failed result, and the plain text, at least
        // 50 characters by now, takes its place.
        if (markdown.trimmed().size() < 10)
            markdown = content;
        co_return WebPageContent{url, title, content, markdown};
    } catch (...) {
        // An inner WebSearchException keeps its class name, so a 404 reads "웹페이지 내용 추출 실패:
        // WebSearchException: HTTP 404: " and then the reason.
        throw WebSearchException(u"웹페이지 내용 추출 실패: " +
                                 WebSearchException::describe(std::current_exception()));
    }
}

} // namespace hl
