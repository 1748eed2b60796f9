#pragma once

#include "router/route.h"
#include "router/route_match.h"
#include "router/route_pattern.h"
#include "router/shell_route.h"

#include <vector>

namespace hl {

// The declarative table of a router: top-level routes and shell routes, matched in the order added.
class RouteTable
{
public:
    void add(Route route);
    void add(ShellRoute shell);

    // The first route whose pattern matches the location's path. Pointers in the result refer to this
    // table, so the table must not change while the result is in use.
    RouteMatch match(const QString &location) const;

private:
    struct Entry
    {
        RoutePattern pattern;
        int shell; // index into m_shells, or -1 for a top-level route
        size_t route;
    };

    std::vector<Entry> m_entries;
    std::vector<Route> m_routes;
    std::vector<ShellRoute> m_shells;
};

} // namespace hl
