#pragma once

#include "router/route_table.h"

namespace hl {

// Every location of the main window and the page it shows: the three public pages, then the
// signed-in pages inside the navigation frame. Pages take nothing from the route; they read what
// they need from providers.
RouteTable makeAppRouteTable();

} // namespace hl
