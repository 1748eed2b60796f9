#pragma once

#include <QString>

namespace hl {

// A location as the router sees it: the path it matches on and the query it hands to the page.
// Parsing normalises, so "/notes/" and "/notes" are the same location and compare equal.
class RouteLocation
{
public:
    static RouteLocation parse(const QString &location);

    QString path() const { return m_path; }
    QString query() const { return m_query; }
    QString toString() const;

private:
    QString m_path;
    QString m_query;
};

} // namespace hl
