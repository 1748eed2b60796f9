#pragma once

#include "websearch/web_search_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// How a page that gathers web results takes the ones the web search dialog handed back: first into
// its own list, then their pages into the web content store that prompts read. Every step is said on
// the console.

// Appends to `listed` each result with an address that `listed` does not hold yet, in order; results
// without an address are left out.
void listWebResults(QList<WebSearchResult> &listed, const QList<WebSearchResult> &results);

// Extracts the page of each result whose address the store of `providers` lacks, one after the
// other, and adds it to the store. A page that cannot be extracted is skipped and its address given
// back, in order. The store belongs to the container, so the run goes on when the page that started it
// closes.
QCoro::Task<QStringList> extractAndAddWebContents(ProviderContainer &providers,
                                                  QList<WebSearchResult> results);

// What the user is told of the pages that could not be extracted.
QString extractionFailureText(const QStringList &failedUrls);

} // namespace hl
