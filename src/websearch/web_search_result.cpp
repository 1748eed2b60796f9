/*
 * Copies a search client's hit into a WebSearchResult, its body becoming the snippet.
 */
#include "websearch/web_search_result.h"

#include "web/search/duckduckgo_hit.h"

namespace hl {

WebSearchResult WebSearchResult::fromSearchResult(const web::DuckDuckGoHit &hit)
{
    return {hit.title, hit.href, hit.body};
}

} // namespace hl
