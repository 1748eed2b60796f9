#pragma once

#include <memory>

namespace hl {

class Router;

// The router of the window until the real route table arrives: one page, "/command".
std::shared_ptr<Router> makePlaceholderRouter();

} // namespace hl
