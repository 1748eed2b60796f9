#pragma once

#include "base/error/app_exception.h"
#include "base/state/change_waiter.h"
#include "base/state/container_operation.h"
#include "base/state/provider_base.h"
#include "base/state/provider_element.h"
#include "base/state/selection.h"
#include "base/state/subscription.h"
#include "base/state/watcher.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace hl {

// Holds the state of providers: each created on its first read or watch, kept until invalidated
// (then rebuilt lazily) and, for auto-dispose providers, released when the last watcher goes.
// The app makes one at start-up and hands it down: each page and widget takes it in its constructor
// and gives it to its children. A window with a scope of its own, and each test, makes its own.
// Single-threaded: use it from the event loop's thread only.
class ProviderContainer : public QObject
{
    Q_OBJECT
public:
    explicit ProviderContainer(QObject *parent = nullptr);
    ~ProviderContainer() override;

    // The provider's current value (building it if needed): the object or value of a Provider, the
    // state of a notifier or state provider, the AsyncValue of a future or stream provider.
    template<typename P>
    typename P::Value read(const P &provider);

    // The notifier object of a notifier or state provider, for its operations. Owned by the container:
    // do not keep the pointer beyond the provider's life (an unwatched auto-dispose one is released
    // right after this call, and its notifier deleted from the event loop).
    template<typename P>
    typename P::Element::NotifierType *notifier(const P &provider);

    // Subscribes to changes of the provider (or of a selection of it); the provider is built now, the
    // callback runs on every later change, with no argument or with the new value:
    //     m_profile = m_providers.watch(usersProvider(id), [this] { render(); });
    template<typename P, typename Callback>
    Subscription watch(const P &provider, Callback onChange);
    template<typename P, typename F, typename Callback>
    Subscription watch(const Selection<P, F> &selection, Callback onChange);

    // The provider's next settled value (future, stream or async notifier): its data, or its error
    // thrown. While the provider is loading, waits for it. A wait the container does not outlive never
    // comes back.
    template<typename P>
    QCoro::Task<typename P::Value::ValueType> future(const P &provider);

    // Disposes the provider's current value; its watchers and dependents hear of it and the next read
    // builds it again. Does nothing for a provider that has no state here.
    void invalidate(const ProviderBase &provider);

    // Invalidates, then reads.
    template<typename P>
    typename P::Value refresh(const P &provider);

    // Whether the provider has state in this container (was read and not released).
    bool exists(const ProviderBase &provider) const;

    // Builds the provider in this container with `factory` instead of its own: for tests and scopes.
    // Allowed only before the provider's first use here.
    template<typename P>
    void overrideWith(const P &provider, typename P::Factory factory);

private:
    friend class ContainerOperation;
    friend class ProviderElement;
    friend class Ref;
    friend class Subscription;

    using ElementFactory = std::function<std::unique_ptr<ProviderElement>(ProviderContainer &)>;

    ProviderElement &elementFor(const ProviderBase &provider);

    template<typename P>
    typename P::Value valueOf(ProviderElement &element);

    template<typename P, typename F, typename Selected>
    std::function<bool()> selectionCheck(ProviderElement &element, F selector,
                                         std::shared_ptr<std::optional<Selected>> last);

    void beginOperation();
    void endOperation();
    void unwatch(Watcher &watcher);
    void releaseIfUnused(ProviderElement &element);
    void releaseCandidates();

    std::unordered_map<const ProviderBase *, std::unique_ptr<ProviderElement>> m_elements;
    std::unordered_map<const ProviderBase *, ElementFactory> m_overrides;
    std::vector<const ProviderBase *> m_releaseCandidates;
    int m_operationDepth = 0;
    bool m_destroying = false;
};

template<typename P>
typename P::Value ProviderContainer::read(const P &provider)
{
    ContainerOperation operation(*this);
    return valueOf<P>(elementFor(provider));
}

template<typename P>
typename P::Element::NotifierType *ProviderContainer::notifier(const P &provider)
{
    ContainerOperation operation(*this);
    auto &element = static_cast<typename P::Element &>(elementFor(provider));
    element.ensureBuilt();
    return element.notifier();
}

template<typename P, typename Callback>
Subscription ProviderContainer::watch(const P &provider, Callback onChange)
{
    ContainerOperation operation(*this);
    ProviderElement &element = elementFor(provider);
    auto watcher = std::make_shared<Watcher>();
    if constexpr (std::is_invocable_v<Callback &, const typename P::Value &>)
        watcher->onChange = [this, &provider, onChange = std::move(onChange)]() mutable {
            onChange(read(provider));
        };
    else
        watcher->onChange = std::move(onChange);
    element.addWatcher(watcher);
    element.ensureBuilt();
    return Subscription(std::move(watcher));
}

template<typename P, typename F, typename Callback>
Subscription ProviderContainer::watch(const Selection<P, F> &selection, Callback onChange)
{
    using Selected = std::remove_cvref_t<std::invoke_result_t<const F &, const typename P::Value &>>;
    ContainerOperation operation(*this);
    ProviderElement &element = elementFor(selection.provider);
    auto last = std::make_shared<std::optional<Selected>>();
    auto watcher = std::make_shared<Watcher>();
    watcher->selectionChanged = selectionCheck<P>(element, selection.selector, last);
    if constexpr (std::is_invocable_v<Callback &, const Selected &>)
        watcher->onChange = [this, &provider = selection.provider, selector = selection.selector,
                             onChange = std::move(onChange)]() mutable {
            onChange(selector(read(provider)));
        };
    else
        watcher->onChange = std::move(onChange);
    element.addWatcher(watcher);
    // Seeds the comparison; a failing read leaves it empty, so the next change counts.
    watcher->selectionChanged();
    return Subscription(std::move(watcher));
}

template<typename P>
QCoro::Task<typename P::Value::ValueType> ProviderContainer::future(const P &provider)
{
    ChangeWaiter waiter;
    const Subscription subscription = watch(provider, [&waiter] { waiter.notify(); });
    for (;;) {
        typename P::Value state = read(provider);
        if (state.hasError())
            std::rethrow_exception(state.error());
        if (!state.isLoading())
            co_return std::move(state).value();
        co_await waiter.nextChange();
        if (!subscription.isActive())
            throw AppException(QStringLiteral("The provider ended before it settled."));
    }
}

template<typename P>
typename P::Value ProviderContainer::refresh(const P &provider)
{
    invalidate(provider);
    return read(provider);
}

template<typename P>
void ProviderContainer::overrideWith(const P &provider, typename P::Factory factory)
{
    if (exists(provider))
        throw AppException(QStringLiteral("A provider can only be overridden before its first use."));
    m_overrides[&provider] = [&provider, factory = std::move(factory)](ProviderContainer &owner) {
        return provider.makeElement(owner, factory);
    };
}

template<typename P>
typename P::Value ProviderContainer::valueOf(ProviderElement &element)
{
    element.ensureBuilt();
    return static_cast<typename P::Element &>(element).value();
}

template<typename P, typename F, typename Selected>
std::function<bool()> ProviderContainer::selectionCheck(ProviderElement &element, F selector,
                                                        std::shared_ptr<std::optional<Selected>> last)
{
    return [this, &element, selector = std::move(selector), last]() {
        std::optional<Selected> now;
        try {
            now.emplace(selector(valueOf<P>(element)));
        } catch (...) {
            // The failure reaches the watcher when it reads; here it only counts as a change.
        }
        const bool changed = !now || !*last || !(*now == **last);
        *last = std::move(now);
        return changed;
    };
}

} // namespace hl
