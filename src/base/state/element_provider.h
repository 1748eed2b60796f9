#pragma once

#include "base/state/provider_base.h"

#include <memory>
#include <utility>

namespace hl {

// A provider whose state in a container is an `E` built from a factory of type E::Factory. The kinds
// (Provider, FutureProvider, StreamProvider, NotifierProvider) are this with their own element.
template<typename E>
class ElementProvider : public ProviderBase
{
public:
    using Element = E;
    using Factory = typename E::Factory;
    using Value = typename E::Value;

    explicit ElementProvider(Factory factory, Disposal disposal = Disposal::KeepAlive)
        : ProviderBase(disposal), m_factory(std::move(factory))
    {
    }

    // This provider's state in `container`, built by `factory` (its own, or an override).
    std::unique_ptr<ProviderElement> makeElement(ProviderContainer &container, Factory factory) const
    {
        return std::make_unique<E>(container, *this, std::move(factory));
    }

private:
    std::unique_ptr<ProviderElement> createElement(ProviderContainer &container) const override
    {
        return makeElement(container, m_factory);
    }

    Factory m_factory;
};

} // namespace hl
