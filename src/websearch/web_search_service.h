#pragma once

#include "base/state/provider.h"
#include "websearch/ip_royal_proxy_config.h"
#include "websearch/web_page_content.h"
#include "websearch/web_search_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

#include <QCoroTask>

namespace hl {

namespace web {
class DuckDuckGoSearch;
class HtmlDocument;
class HtmlNode;
class WebFetcher;
} // namespace web

// How page fetches are bounded: they give up after `timeout` and refuse bodies over `maxBytes`.
struct WebPageLimits
{
    std::chrono::milliseconds timeout = std::chrono::seconds(15);
    qint64 maxBytes = 5 * 1024 * 1024;
};

// The page limits: the defaults above, unless a container overrides them (tests shorten them).
extern const Provider<WebPageLimits> webPageLimitsProvider;

// Keyword search on DuckDuckGo and extraction of one web page into title, plain text and Markdown.
// Both operations fail only with WebSearchException. The search client is made once per process
// (with the proxy the backend client of `providers` hands out, if any) and kept; pages are fetched
// directly, http(s) only, within the page limits of `providers`.
class WebSearchService
{
public:
    explicit WebSearchService(ProviderContainer &providers);
    ~WebSearchService();
    WebSearchService(const WebSearchService &) = delete;
    WebSearchService &operator=(const WebSearchService &) = delete;

    const QStringList &blacklistDomains() const { return m_blacklistDomains; }
    const QStringList &blacklistPatterns() const { return m_blacklistPatterns; }

    // At most 30 hits; callers pass the query trimmed.
    QCoro::Task<QList<WebSearchResult>> performWebSearch(QString query);
    QCoro::Task<WebPageContent> extractWebPageContent(QString url);

    // The steps, usable on their own.
    static QCoro::Task<IpRoyalProxyConfig> _getIpRoyalProxyConfig(ProviderContainer &providers);
    static bool _isBlacklisted(const QString &url, const QStringList &domains, const QStringList &patterns);
    static void _removeUnwantedElements(const web::HtmlDocument &document);
    static QString _extractTitle(const web::HtmlDocument &document);
    static QString _extractMainContent(const web::HtmlDocument &document);
    static QString _extractTextFromElement(const web::HtmlNode &element);
    static int _calculateContentScore(const QString &text, const web::HtmlNode &element);
    static QString _fallbackContentExtraction(const web::HtmlDocument &document);
    static QString _cleanAndFormatText(const QString &text);
    static web::HtmlNode _extractContentElement(const web::HtmlDocument &document);
    static web::HtmlNode _preprocessNestedTables(const web::HtmlNode &element);
    static QString _flattenNestedTable(const web::HtmlNode &table);
    static QString _cleanMarkdown(const QString &markdown);
    static QString _cleanText(const QString &text);

private:
    static QCoro::Task<std::shared_ptr<web::DuckDuckGoSearch>>
    _createSearchInstance(ProviderContainer &providers);
    static QString toMarkdown(const web::HtmlDocument &document);

    ProviderContainer &m_providers;
    QStringList m_blacklistDomains;
    QStringList m_blacklistPatterns;
    std::unique_ptr<web::WebFetcher> m_pageFetcher;
};

} // namespace hl
