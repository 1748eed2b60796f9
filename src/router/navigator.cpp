/*
 * Passes a location to the followed router, or keeps the latest one until there is a router.
 */
#include "router/navigator.h"

#include "router/router.h"

#include <utility>

namespace hl {

void Navigator::go(const QString &location)
{
    if (const std::shared_ptr<Router> router = m_router.lock()) {
        router->go(location);
        return;
    }
    m_pending = location;
}

void Navigator::follow(const std::shared_ptr<Router> &router)
{
    m_router = router;
    // The exchange empties m_pending before go() runs.
    if (router && m_pending)
        router->go(*std::exchange(m_pending, std::nullopt));
}

} // namespace hl
