#pragma once

#include <QString>

namespace hl {

namespace web {
struct DuckDuckGoHit;
}

// One search hit.
struct WebSearchResult
{
    // Plain text; empty when the result page gave none.
    QString title;
    // The target address as the search client normalised it.
    QString url;
    // Empty when the result page gave none.
    QString snippet;

    static WebSearchResult fromSearchResult(const web::DuckDuckGoHit &hit);
};

} // namespace hl
