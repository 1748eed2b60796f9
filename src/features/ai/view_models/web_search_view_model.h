#pragma once

#include "websearch/web_page_content.h"
#include "websearch/web_search_result.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class ProviderContainer;
class WebSearchService;

// What the web search dialog asks of the web, through one search service kept for its life: the hits
// of a query and the content of one page. Both fail only with WebSearchException. A caller that may
// go while a call runs keeps the view model alive by sharing it with the call.
class WebSearchViewModel
{
public:
    explicit WebSearchViewModel(ProviderContainer &providers);
    ~WebSearchViewModel();
    WebSearchViewModel(const WebSearchViewModel &) = delete;
    WebSearchViewModel &operator=(const WebSearchViewModel &) = delete;

    // At most 30 hits; the caller passes the query trimmed.
    QCoro::Task<QList<WebSearchResult>> performWebSearch(QString query);
    QCoro::Task<WebPageContent> extractWebPageContent(QString url);

private:
    std::unique_ptr<WebSearchService> m_service;
};

} // namespace hl
