/*
 * Calls that look up, register or invalidate something go through element(), whose one null check
 * turns them into an exception once detach() has cleared the pointer.
 */
#include "base/state/ref.h"

#include "base/error/app_exception.h"
#include "base/state/provider_element.h"

namespace hl {

Ref::Ref(ProviderElement &element) : m_element(&element)
{
}

Ref::~Ref() = default;

void Ref::invalidate(const ProviderBase &provider)
{
    container().invalidate(provider);
}

void Ref::onDispose(std::function<void()> callback)
{
    element();
    m_disposeCallbacks.push_back(std::move(callback));
}

QObject *Ref::lifetime()
{
    element();
    // Created on first use; the raw pointer is handed over because m_lifetime has another deleter
    // than make_unique gives.
    if (!m_lifetime)
        m_lifetime.reset(std::make_unique<QObject>().release());
    return m_lifetime.get();
}

ProviderContainer &Ref::container() const
{
    return element().container();
}

ProviderElement &Ref::element() const
{
    if (!m_element)
        throw AppException(QStringLiteral("The provider was disposed."));
    return *m_element;
}

void Ref::endBuild()
{
    // Swapped out first, so a callback that registers another adds to the emptied member, not to
    // the vector being iterated.
    const std::vector<std::function<void()>> callbacks = std::exchange(m_disposeCallbacks, {});
    for (const std::function<void()> &callback : callbacks)
        callback();
    m_lifetime.reset();
}

void Ref::detach()
{
    m_element = nullptr;
}

} // namespace hl
