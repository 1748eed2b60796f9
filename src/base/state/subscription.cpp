/*
 * Ends a watch through the container, reached from the watcher's element; a watcher whose element
 * is null is merely let go.
 */
#include "base/state/subscription.h"

#include "base/state/provider_container.h"
#include "base/state/provider_element.h"
#include "base/state/watcher.h"

namespace hl {

Subscription::Subscription(std::shared_ptr<Watcher> watcher) : m_watcher(std::move(watcher))
{
}

Subscription::~Subscription()
{
    reset();
}

Subscription::Subscription(Subscription &&other) noexcept : m_watcher(std::move(other.m_watcher))
{
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // The old watch must end before its pointer is overwritten, or it would stay registered
        // with no handle to end it.
        reset();
        m_watcher = std::move(other.m_watcher);
    }
    return *this;
}

void Subscription::reset()
{
    if (m_watcher && m_watcher->element)
        m_watcher->element->container().unwatch(*m_watcher);
    m_watcher.reset();
}

bool Subscription::isActive() const
{
    return m_watcher && m_watcher->element;
}

} // namespace hl
