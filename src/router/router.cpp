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
    if (m_leaving) {
        m_pending = std::move(target);
        return;
    }
    if (target.location == m_match.location)
        return;

    const Route *leaving = m_match.route;
    if (!leaving || !leaving->onExit) {
        commit(std::move(target));
        return;
    }
    m_pending = std::move(target);
    m_leaving = true;
    // Not awaited: the coroutine finishes the navigation itself once the hook is over.
    leaveThenCommit(leaving->onExit);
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
        if (next.path() == current.path())
            break;
        visited << current.path();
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
    m_match = std::move(match);
    Q_EMIT locationChanged(m_match.location);
}

QCoro::Task<void> Router::leaveThenCommit(ExitHook hook)
{
    const QPointer<Router> self(this);
    try {
        co_await hook();
    } catch (const std::exception &error) {
        // The hook's owner tells its own failure; leaving the page must not hang on it.
        printLine(QStringLiteral("Route exit hook failed: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        printLine(QStringLiteral("Route exit hook failed"));
    }
    if (!self)
        co_return;

    m_leaving = false;
    std::optional<RouteMatch> target = std::exchange(m_pending, std::nullopt);
    if (target && target->location != m_match.location)
        commit(std::move(*target));
}

} // namespace hl
