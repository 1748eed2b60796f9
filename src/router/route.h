#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace hl {

struct RouteMatch;

// Builds the page of a location; the caller takes ownership of the returned widget.
using PageFactory = std::function<QWidget *(const RouteMatch &match)>;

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
