#pragma once

#include <memory>

namespace hl {

class ProviderContainer;
class ProviderElement;

// Whether a provider's state is released when the last watcher goes, or kept as long as its container.
enum class Disposal { KeepAlive, AutoDispose };

// The identity of a provider. A definition is a long-lived object (a global constant, or a member that a
// family keeps for the life of the process); each container keys its state by the definition's address,
// so definitions are neither copied nor moved.
class ProviderBase
{
public:
    explicit ProviderBase(Disposal disposal);
    virtual ~ProviderBase();

    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    Disposal disposal() const { return m_disposal; }

private:
    friend class ProviderContainer;

    // The state of this provider in `container`, built by the provider's own factory.
    virtual std::unique_ptr<ProviderElement> createElement(ProviderContainer &container) const = 0;

    Disposal m_disposal;
};

} // namespace hl
