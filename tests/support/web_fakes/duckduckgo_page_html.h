#pragma once

#include "support/web_fakes/fake_search_hit.h"

#include <QList>
#include <QString>

namespace hl::test {

// A results page in the markup html.duckduckgo.com serves: an ad first on the first page, organic
// results behind redirect links, and the "Previous"/"Next" forms that carry the paging state.
QString duckDuckGoResultsPage(const QString &query, const QList<FakeSearchHit> &hits, int offset,
                              bool hasNextPage);

} // namespace hl::test
