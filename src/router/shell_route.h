#pragma once

#include "router/route.h"

#include <functional>
#include <vector>

namespace hl {

class ShellFrame;

// Creates the frame around the pages of a shell route; the caller takes ownership.
using ShellFrameFactory = std::function<ShellFrame *()>;

// Routes whose pages are shown inside one frame (such as a navigation rail). The frame stays while
// the user moves between these routes; only the page inside it is replaced.
struct ShellRoute
{
    ShellFrameFactory frame; // empty: a bare frame
    std::vector<Route> routes;
};

} // namespace hl
