#pragma once

#include "router/route_match.h"
#include "router/route_table.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace hl {

// Asked with the path of every location before it is shown (the initial one included); answers where to
// go instead, or nothing to stay. A redirect to the same path counts as staying.
using Redirect = std::function<std::optional<QString>(const QString &path)>;

// Which location is shown, and the moves between locations. No widgets here: a RouterView shows the
// pages. Navigation replaces the current location; there is no history.
//
// Leaving a route with an exit hook (for any other location, even one of the same route, since its
// page is replaced) waits for the hook, asynchronously, and then completes. A go() issued while a hook
// runs supersedes any earlier pending one: when the hook is over, the router moves to the latest
// location asked for (or stays, if that is where it already is). Intermediate locations are never
// shown.
class Router : public QObject
{
    Q_OBJECT
public:
    // Redirect chains longer than this, or ones that come back to a path, end on the error page.
    static constexpr int redirectLimit = 10;

    Router(RouteTable routes, const QString &initialLocation, Redirect redirect = {},
           QObject *parent = nullptr);

    QString location() const { return m_match.location; }
    const RouteMatch &match() const { return m_match; }
    bool isLeaving() const { return m_leaving; }

    void go(const QString &location);

Q_SIGNALS:
    void locationChanged(const QString &location);

private:
    RouteMatch resolve(const QString &location) const;
    void commit(RouteMatch match);
    QCoro::Task<void> leaveThenCommit(ExitHook hook);

    RouteTable m_routes;
    Redirect m_redirect;
    RouteMatch m_match;
    std::optional<RouteMatch> m_pending;
    bool m_leaving = false;
};

} // namespace hl
