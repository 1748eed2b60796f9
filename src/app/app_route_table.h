#pragma once

#include "router/route_table.h"

namespace hl {

class ProviderContainer;

// Every location of the main window and the page it shows: the three public pages, then the
// signed-in pages inside the navigation frame. Pages take nothing from the route; they are built with
// `providers` (the frame too) and read what they need there.
RouteTable makeAppRouteTable(ProviderContainer &providers);

} // namespace hl
