#pragma once

#include "base/state/family.h"
#include "base/state/notifier_element.h"
#include "base/state/provider_base.h"
#include "base/state/state_controller.h"

#include <memory>
#include <utility>

namespace hl {

// A provider of one value that anyone may set:
//     container.read(urlStateProvider)                     the value
//     container.notifier(urlStateProvider)->set(url)       a change; watchers hear of it if it differs
// Factory: the initial value, T(hl::Ref &); without one, T{}.
template<typename T>
class StateProvider : public ProviderBase
{
public:
    using Element = NotifierElement<StateController<T>>;
    using Factory = std::function<T(Ref &)>;
    using Value = T;

    explicit StateProvider(Disposal disposal = Disposal::KeepAlive)
        : StateProvider([](Ref &) { return T{}; }, disposal)
    {
    }

    explicit StateProvider(Factory initial, Disposal disposal = Disposal::KeepAlive)
        : ProviderBase(disposal), m_initial(std::move(initial))
    {
    }

    std::unique_ptr<ProviderElement> makeElement(ProviderContainer &container, Factory initial) const
    {
        return std::make_unique<Element>(container, *this, [initial = std::move(initial)](Ref &) {
            return std::make_unique<StateController<T>>(initial);
        });
    }

private:
    std::unique_ptr<ProviderElement> createElement(ProviderContainer &container) const override
    {
        return makeElement(container, m_initial);
    }

    Factory m_initial;
};

template<typename T, typename Key>
using StateProviderFamily = Family<StateProvider<T>, Key>;

} // namespace hl
