/*
 * Holds the current route match and moves it to another location, after following redirects and
 * running the exit hooks of the page being left. Without hooks go() commits at once; otherwise it
 * stores the target in m_pending, sets m_leaving and starts leaveThenCommit(), which commits the
 * pending target when the hooks are over. Hooks come from the route itself and from addExitHook(),
 * whose registration takes its hook out again when destroyed.
 */
#include "router/router.h"

#include "base/log/console.h"
#include "router/route_location.h"

#include <QPointer>
#include <QStringList>

#include <exception>
#include <utility>

namespace hl {

Router::Router(RouteTable routes, const QString &initialLocation, Redirect redirect, QObject *parent)
    : QObject(parent), m_routes(std::move(routes)), m_redirect(std::move(redirect))
{
    m_match = resolve(initialLocation);
}

void Router::go(const QString &location)
{
    RouteMatch target = resolve(location);
    // While hooks run, the last request wins: leaving "/a" for "/b" and then asking for "/c" goes
    // straight to "/c".
    if (m_leaving) {
        m_pending = std::move(target);
        return;
    }
    if (target.location == m_match.location)
        return;

    QList<ExitHook> hooks = m_match.route ? exitHooksOf(*m_match.route) : QList<ExitHook>();
    if (hooks.isEmpty()) {
        commit(std::move(target));
        return;
    }
    // Both are set before the call, because the coroutine starts running at once and may finish
    // before it returns.
    m_pending = std::move(target);
    m_leaving = true;
    // Not awaited: the coroutine finishes the navigation itself once the hooks are over.
    leaveThenCommit(std::move(hooks));
}

// Hooks are matched by the route's address, so pass the route object from this router's match, not
// a copy.
Router::ExitHookRegistration Router::addExitHook(const Route &route, ExitHook hook)
{
    const quint64 id = m_nextHookId++;
    m_addedHooks.emplace(id, std::make_pair(&route, std::move(hook)));
    return ExitHookRegistration(this, id);
}

QList<ExitHook> Router::exitHooksOf(const Route &route) const
{
    QList<ExitHook> hooks;
    if (route.onExit)
        hooks.append(route.onExit);
    for (const auto &[id, added] : m_addedHooks) {
        if (added.first == &route)
            hooks.append(added.second);
    }
    return hooks;
}

RouteMatch Router::resolve(const QString &location) const
{
    const RouteLocation asked = RouteLocation::parse(location);
    RouteLocation current = asked;
    QStringList visited;
    while (m_redirect) {
        const std::optional<QString> target = m_redirect(current.path());
        if (!target)
            break;
        const RouteLocation next = RouteLocation::parse(*target);
        // A redirect to the same path ends the chain, and the query asked for is kept even if the
        // target has another.
        if (next.path() == current.path())
            break;
        visited << current.path();
        // Stops loops and overlong chains. With "/a" sent to "/b" and back, the second round finds
        // "/a" in visited and reports "/a → /b → /a".
        if (visited.contains(next.path()) || visited.size() > redirectLimit) {
            RouteMatch failed;
            failed.location = asked.toString();
            failed.path = asked.path();
            failed.error = QStringLiteral("Too many redirects: ") + visited.join(QStringLiteral(" → ")) +
                           QStringLiteral(" → ") + next.path();
            return failed;
        }
        current = next;
    }
    return m_routes.match(current.toString());
}

void Router::commit(RouteMatch match)
{
    // Stored before the signal, so slots find the router already at the new location.
    m_match = std::move(match);
    Q_EMIT locationChanged(m_match.location);
}

QCoro::Task<void> Router::leaveThenCommit(QList<ExitHook> hooks)
{
    const QPointer<Router> self(this);
    for (const ExitHook &hook : hooks) {
        try {
            co_await hook();
        } catch (const std::exception &error) {
            // The hook's owner tells its own failure; leaving the page must not hang on it.
            printWarning(QStringLiteral("Route exit hook failed: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            printWarning(QStringLiteral("Route exit hook failed"));
        }
    }
    // The loop uses no members, so the remaining hooks still run if the router is destroyed; the
    // check is needed from here on.
    if (!self)
        co_return;

    // Cleared before commit(), so a go() called from a slot starts a new navigation instead of
    // waiting in m_pending.
    m_leaving = false;
    std::optional<RouteMatch> target = std::exchange(m_pending, std::nullopt);
    // A request back to the current location during the hooks ends here without a signal.
    if (target && target->location != m_match.location)
        commit(std::move(*target));
}

Router::ExitHookRegistration::ExitHookRegistration(Router *router, quint64 id) : m_router(router), m_id(id)
{
}

Router::ExitHookRegistration::~ExitHookRegistration()
{
    release();
}

// The source is emptied, so its destructor leaves the hook registered.
Router::ExitHookRegistration::ExitHookRegistration(ExitHookRegistration &&other) noexcept
    : m_router(std::exchange(other.m_router, nullptr)), m_id(std::exchange(other.m_id, 0))
{
}

Router::ExitHookRegistration &Router::ExitHookRegistration::operator=(ExitHookRegistration &&other) noexcept
{
    if (this != &other) {
        // The hook held so far is taken out first, or it would stay registered with no owner.
        release();
        m_router = std::exchange(other.m_router, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void Router::ExitHookRegistration::release()
{
    if (m_router)
        m_router->m_addedHooks.erase(m_id);
    // Clearing the pointer makes a second call do nothing.
    m_router = nullptr;
    m_id = 0;
}

} // namespace hl

#include "moc_router.cpp"
