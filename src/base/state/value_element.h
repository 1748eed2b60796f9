/*
 * build() runs the factory and keeps either its result or the exception it threw; value() returns
 * a copy of the one or rethrows the other. A build must have run before value() is called, since
 * until then the optional is empty.
 */
#pragma once

#include "base/state/provider_element.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace hl {

// The state of a plain provider: the factory's result, or the failure it threw (rethrown on read).
template<typename T>
class ValueElement : public ProviderElement
{
public:
    using Factory = std::function<T(Ref &)>;
    using Value = T;

    ValueElement(ProviderContainer &container, const ProviderBase &provider, Factory factory)
        : ProviderElement(container, provider), m_factory(std::move(factory))
    {
    }

    T value() const;

private:
    void build() override;

    Factory m_factory;
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

template<typename T>
T ValueElement<T>::value() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    return *m_value;
}

template<typename T>
void ValueElement<T>::build()
{
    // Both are cleared first, as value() looks at the failure first and an old one would hide a
    // new result.
    m_value.reset();
    m_failure = nullptr;
    try {
        m_value.emplace(m_factory(ref()));
    } catch (...) {
        m_failure = std::current_exception();
    }
}

} // namespace hl
