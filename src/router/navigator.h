#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace hl {

class Router;

// How a page moves the app to another location without reaching for the app's router: whoever builds
// a router hands it to the navigator of its container, and pages ask the navigator. Navigation
// replaces the current location; there is no history.
class Navigator
{
public:
    // Goes to `location` on the router followed now. Between two routers (the old one dropped, the next
    // not built yet) the request is kept, and the next router followed goes there at once.
    void go(const QString &location);

    // The router that later requests go to; an empty pointer leaves none followed.
    void follow(const std::shared_ptr<Router> &router);

private:
    std::weak_ptr<Router> m_router;
    std::optional<QString> m_pending;
};

} // namespace hl
