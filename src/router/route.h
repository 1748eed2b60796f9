#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace hl {

class Router;
struct RouteMatch;

// Builds the page of a location for `router`, which shows it; the caller takes ownership of the
// returned widget. A page that must store something before it goes adds an exit hook to its route
// there (Router::addExitHook).
using PageFactory = std::function<QWidget *(const RouteMatch &match, Router &router)>;

// Runs before the router leaves the route's page. The router waits for it without blocking the event
// loop and leaves the page whatever the outcome.
using ExitHook = std::function<QCoro::Task<void>()>;

struct Route
{
    QString path;     // e.g. "/notes" or "/board/:index"
    PageFactory page; // empty: the route exists but has nothing to show
    ExitHook onExit;  // optional
};

} // namespace hl
