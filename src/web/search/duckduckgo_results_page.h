#pragma once

#include "web/search/duckduckgo_hit.h"

#include <QList>
#include <QString>

#include <utility>

namespace hl::web {

// One page of DuckDuckGo's HTML results: its organic hits (ads left out) and the form fields that ask
// for the next page (empty on the last page).
struct DuckDuckGoResultsPage
{
    QList<DuckDuckGoHit> hits;
    QList<std::pair<QString, QString>> nextPageForm;

    static DuckDuckGoResultsPage parse(const QString &html);
    // "//duckduckgo.com/l/?uddg=<target>&rut=..." gives the target; other addresses stay as they are.
    static QString unwrapRedirect(const QString &href);
};

} // namespace hl::web
