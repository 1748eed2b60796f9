#pragma once

#include <QHash>
#include <QString>
#include <QUrlQuery>

namespace hl {

struct Route;
struct ShellRoute;

// What a location resolved to. The route pointers point into the router's own table and stay valid
// for as long as that router lives.
struct RouteMatch
{
    QString location; // normalised, query included
    QString path;
    QHash<QString, QString> params;
    QUrlQuery query;
    const Route *route = nullptr;      // null when no page can be shown; `error` says why
    const ShellRoute *shell = nullptr; // the shell that frames the route, if any
    QString error;
};

} // namespace hl
