/*
 * Finds the route for a location by trying the entries in the order added. Both add() overloads
 * feed the one list m_entries, which holds indexes because the vectors may move their elements as
 * they grow; match() turns them into pointers.
 */
#include "router/route_table.h"

#include "router/route_location.h"

namespace hl {

void RouteTable::add(Route route)
{
    // The size before the push is the index the route will get.
    m_entries.push_back({RoutePattern(route.path), -1, m_routes.size()});
    m_routes.push_back(std::move(route));
}

void RouteTable::add(ShellRoute shell)
{
    const int shellIndex = int(m_shells.size());
    for (size_t i = 0; i < shell.routes.size(); ++i)
        m_entries.push_back({RoutePattern(shell.routes[i].path), shellIndex, i});
    // Moved only after the loop, which still reads the shell's routes.
    m_shells.push_back(std::move(shell));
}

RouteMatch RouteTable::match(const QString &location) const
{
    const RouteLocation parsed = RouteLocation::parse(location);
    RouteMatch result;
    result.location = parsed.toString();
    result.path = parsed.path();
    result.query = QUrlQuery(parsed.query());

    for (const Entry &entry : m_entries) {
        std::optional<QHash<QString, QString>> params = entry.pattern.match(parsed.path());
        if (!params)
            continue;
        result.params = std::move(*params);
        if (entry.shell < 0) {
            result.route = &m_routes[entry.route];
        } else {
            result.shell = &m_shells[size_t(entry.shell)];
            result.route = &result.shell->routes[entry.route];
        }
        return result;
    }
    // The route pointer stays null here.
    result.error = QStringLiteral("No route for ") + result.path;
    return result;
}

} // namespace hl
