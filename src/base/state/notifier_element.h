/*
 * Keeps one notifier object across rebuilds and exposes its state. The first build() creates the
 * object, gives it the element's Ref and forwards changed() to notifyChanged(); each build then
 * runs rebuildState(). An exception on the way is stored and rethrown by value() and notifier()
 * until the next build clears it.
 */
#pragma once

#include "base/state/delete_later.h"
#include "base/state/notifier.h"
#include "base/state/provider_element.h"

#include <QMetaObject>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace hl {

// The state of a notifier provider: one notifier object, made by the factory on the first build and
// rebuilt in place afterwards; the value is the notifier's state().
template<typename N>
class NotifierElement : public ProviderElement
{
public:
    using NotifierType = N;
    using Factory = std::function<std::unique_ptr<N>(Ref &)>;
    using Value = std::remove_cvref_t<decltype(std::declval<const N &>().state())>;

    NotifierElement(ProviderContainer &container, const ProviderBase &provider, Factory factory)
        : ProviderElement(container, provider), m_factory(std::move(factory))
    {
    }

    Value value() const
    {
        // Also guards the dereference below: m_notifier is empty when the factory threw.
        rethrowFailure();
        return m_notifier->state();
    }

    N *notifier() const
    {
        rethrowFailure();
        return m_notifier.get();
    }

private:
    void build() override;
    void cancelBuild() override;
    void disposeValue() override;
    void rethrowFailure() const;

    Factory m_factory;
    std::shared_ptr<N> m_notifier;
    QMetaObject::Connection m_changed;
    std::exception_ptr m_failure;
};

template<typename N>
void NotifierElement<N>::build()
{
    m_failure = nullptr;
    try {
        if (!m_notifier) {
            m_notifier = std::shared_ptr<N>(m_factory(ref()).release(), DeleteLater{});
            // Set before rebuildState(), because the subclass's build() may call ref(), which
            // throws without it.
            m_notifier->m_ref = sharedRef();
            m_changed = QObject::connect(m_notifier.get(), &Notifier::changed, m_notifier.get(),
                                         [this] { notifyChanged(); });
        }
        // Called through the base, whose friend declaration gives access to the private virtual.
        static_cast<Notifier &>(*m_notifier).rebuildState();
    } catch (...) {
        // If the factory threw, m_notifier is still empty and the next build calls it again;
        // otherwise the same object is rebuilt.
        m_failure = std::current_exception();
    }
}

template<typename N>
void NotifierElement<N>::cancelBuild()
{
    if (m_notifier)
        static_cast<Notifier &>(*m_notifier).cancelRebuild();
}

template<typename N>
void NotifierElement<N>::disposeValue()
{
    // A keepAlive() guard can let the notifier outlive this element, and the connected lambda
    // captures this.
    QObject::disconnect(m_changed);
    m_notifier.reset();
}

template<typename N>
void NotifierElement<N>::rethrowFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

} // namespace hl
