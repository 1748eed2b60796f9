#pragma once

#include "router/route_match.h"
#include "router/route_table.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace hl {

// Asked with the path of every location before it is shown (the initial one included); answers where to
// go instead, or nothing to stay. A redirect to the same path counts as staying.
using Redirect = std::function<std::optional<QString>(const QString &path)>;

// Which location is shown, and the moves between locations. No widgets here: a RouterView shows the
// pages. Navigation replaces the current location; there is no history.
//
// Leaving a route with exit hooks, its own or ones its page added (for any other location, even one of
// the same route, since its page is replaced) waits for the hooks, asynchronously, one after the other,
// and then completes. A go() issued while a hook
// runs supersedes any earlier pending one: when the hook is over, the router moves to the latest
// location asked for (or stays, if that is where it already is). Intermediate locations are never
// shown.
class Router : public QObject
{
    Q_OBJECT
public:
    // Redirect chains longer than this, or ones that come back to a path, end on the error page.
    static constexpr int redirectLimit = 10;

    // Keeps an exit hook added to a route while it lives; it does nothing once the router is gone.
    class ExitHookRegistration
    {
    public:
        ExitHookRegistration() = default;
        ~ExitHookRegistration();
        ExitHookRegistration(ExitHookRegistration &&other) noexcept;
        ExitHookRegistration &operator=(ExitHookRegistration &&other) noexcept;
        ExitHookRegistration(const ExitHookRegistration &) = delete;
        ExitHookRegistration &operator=(const ExitHookRegistration &) = delete;

    private:
        friend class Router;
        ExitHookRegistration(Router *router, quint64 id);
        void release();

        QPointer<Router> m_router;
        quint64 m_id = 0;
    };

    Router(RouteTable routes, const QString &initialLocation, Redirect redirect = {},
           QObject *parent = nullptr);

    QString location() const { return m_match.location; }
    const RouteMatch &match() const { return m_match; }
    bool isLeaving() const { return m_leaving; }

    void go(const QString &location);

    // Runs `hook` as well, after the route's own, whenever this router leaves `route` (one of its
    // table's), for as long as the registration lives: how a page shown for the route stores what it
    // holds before it is replaced, without reaching any other router's page.
    [[nodiscard]] ExitHookRegistration addExitHook(const Route &route, ExitHook hook);

Q_SIGNALS:
    void locationChanged(const QString &location);

private:
    RouteMatch resolve(const QString &location) const;
    void commit(RouteMatch match);
    // The route's own hook, then the ones added to it, in the order they were added.
    QList<ExitHook> exitHooksOf(const Route &route) const;
    QCoro::Task<void> leaveThenCommit(QList<ExitHook> hooks);

    RouteTable m_routes;
    Redirect m_redirect;
    RouteMatch m_match;
    std::optional<RouteMatch> m_pending;
    bool m_leaving = false;
    std::map<quint64, std::pair<const Route *, ExitHook>> m_addedHooks;
    quint64 m_nextHookId = 1;
};

} // namespace hl
