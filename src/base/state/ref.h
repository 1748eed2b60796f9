#pragma once

#include "base/state/container_operation.h"
#include "base/state/delete_later.h"
#include "base/state/provider_container.h"
#include "base/state/selection.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace hl {

class ProviderBase;
class ProviderElement;

// What a provider's factory (and a notifier, through ref()) uses to reach other providers. `watch`
// makes this provider depend on the other one: when that one changes or is invalidated, this one is
// disposed, its watchers hear of it, and it is built again on the next read. `read` takes the current
// value without depending on it.
//
// A Ref outlives its provider's state only as a husk: once the state is released, or its container
// ends, every call throws an AppException. Async builds hold it until they finish.
class Ref
{
public:
    explicit Ref(ProviderElement &element);
    ~Ref();

    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    template<typename P>
    typename P::Value read(const P &provider);

    template<typename P>
    typename P::Value watch(const P &provider);

    template<typename P, typename F>
    auto watch(const Selection<P, F> &selection);

    // The notifier object of a notifier provider, without depending on it.
    template<typename P>
    typename P::Element::NotifierType *notifier(const P &provider);

    void invalidate(const ProviderBase &provider);

    // Runs `callback` when the current value is disposed (invalidated, rebuilt after a dependency
    // changed, released, or its container ended). Callbacks must not throw and must not use the container.
    void onDispose(std::function<void()> callback);

    // An object that lives as long as the current value: parent objects the value owns to it, and use it
    // as the context of connections that must end with the value. Deleted from the event loop.
    QObject *lifetime();

    ProviderContainer &container() const;
    bool isDetached() const { return m_element == nullptr; }

private:
    friend class ProviderElement;

    ProviderElement &element() const;
    void endBuild();
    void detach();

    ProviderElement *m_element;
    std::vector<std::function<void()>> m_disposeCallbacks;
    std::unique_ptr<QObject, DeleteLater> m_lifetime;
};

template<typename P>
typename P::Value Ref::read(const P &provider)
{
    return container().read(provider);
}

template<typename P>
typename P::Value Ref::watch(const P &provider)
{
    ProviderElement &self = element();
    ProviderContainer &owner = self.container();
    ContainerOperation operation(owner);
    ProviderElement &dependency = owner.elementFor(provider);
    self.addDependency(dependency, {});
    return owner.template valueOf<P>(dependency);
}

template<typename P, typename F>
auto Ref::watch(const Selection<P, F> &selection)
{
    using Selected = std::remove_cvref_t<std::invoke_result_t<const F &, const typename P::Value &>>;
    ProviderElement &self = element();
    ProviderContainer &owner = self.container();
    ContainerOperation operation(owner);
    ProviderElement &dependency = owner.elementFor(selection.provider);
    auto last = std::make_shared<std::optional<Selected>>();
    self.addDependency(dependency, owner.template selectionCheck<P>(dependency, selection.selector, last));
    Selected current = selection.selector(owner.template valueOf<P>(dependency));
    *last = current;
    return current;
}

template<typename P>
typename P::Element::NotifierType *Ref::notifier(const P &provider)
{
    return container().notifier(provider);
}

} // namespace hl
