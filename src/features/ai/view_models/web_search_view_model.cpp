/*
 * Hands searches and page extractions to the one service it owns and returns the service's tasks
 * as they are.
 */
#include "features/ai/view_models/web_search_view_model.h"

#include "websearch/web_search_service.h"

namespace hl {

WebSearchViewModel::WebSearchViewModel(ProviderContainer &providers)
    : m_service(std::make_unique<WebSearchService>(providers))
{
}

// Defined here because unique_ptr needs the complete WebSearchService to delete it.
WebSearchViewModel::~WebSearchViewModel() = default;

QCoro::Task<QList<WebSearchResult>> WebSearchViewModel::performWebSearch(QString query)
{
    return m_service->performWebSearch(std::move(query));
}

QCoro::Task<WebPageContent> WebSearchViewModel::extractWebPageContent(QString url)
{
    return m_service->extractWebPageContent(std::move(url));
}

} // namespace hl
