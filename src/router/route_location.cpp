/*
 * Splits a location into path and query and joins them again in one normal form.
 */
#include "router/route_location.h"

namespace hl {

RouteLocation RouteLocation::parse(const QString &location)
{
    RouteLocation result;
    const QString withoutFragment = location.section(QLatin1Char('#'), 0, 0);
    const qsizetype queryStart = withoutFragment.indexOf(QLatin1Char('?'));
    result.m_path = queryStart < 0 ? withoutFragment : withoutFragment.left(queryStart);
    if (queryStart >= 0)
        result.m_query = withoutFragment.mid(queryStart + 1);

    // The size test keeps the root "/" whole. For example, "/notes//?a=1#top" ends as path
    // "/notes" and query "a=1".
    while (result.m_path.size() > 1 && result.m_path.endsWith(QLatin1Char('/')))
        result.m_path.chop(1);
    if (result.m_path.isEmpty())
        result.m_path = QStringLiteral("/");
    return result;
}

QString RouteLocation::toString() const
{
    // An empty query loses its question mark, so "/notes?" becomes "/notes".
    if (m_query.isEmpty())
        return m_path;
    return m_path + QLatin1Char('?') + m_query;
}

} // namespace hl
