/*
 * Runs a factory's coroutine and turns its outcome into an AsyncValue. build() stores the loading
 * state and starts settle(), which awaits the task and hands the result to settled() to store and
 * announce. The two sides share a BuildToken; cancelBuild() clears its pointer, so a late result
 * is dropped.
 */
#pragma once

#include "base/state/async_value.h"
#include "base/state/build_token.h"
#include "base/state/provider_element.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace hl {

// The state of a future provider: loading until the factory's task ends, then its result or error.
// A rebuild keeps the previous value while loading.
template<typename T>
class FutureElement : public ProviderElement
{
public:
    using Factory = std::function<QCoro::Task<T>(Ref &)>;
    using Value = AsyncValue<T>;

    FutureElement(ProviderContainer &container, const ProviderBase &provider, Factory factory)
        : ProviderElement(container, provider), m_factory(std::move(factory))
    {
    }

    AsyncValue<T> value() const { return m_state; }

private:
    void build() override;
    void cancelBuild() override;
    void settled(AsyncValue<T> result);

    // Holds the Ref the factory was given until its task ends.
    static QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<BuildToken> token,
                                    std::shared_ptr<Ref> ref);

    Factory m_factory;
    AsyncValue<T> m_state;
    std::shared_ptr<BuildToken> m_token;
};

template<typename T>
void FutureElement<T>::build()
{
    // Each build gets its own token: if build 1 is cancelled while pending and build 2 starts, the
    // result of 1 finds a null element and cannot overwrite 2.
    m_token = std::make_shared<BuildToken>(BuildToken{this});
    QCoro::Task<T> task;
    try {
        task = m_factory(ref());
    } catch (...) {
        // A factory that throws before returning a task ends as an error state too, so value()
        // does not throw.
        m_state = AsyncValue<T>::error(std::current_exception()).withPrevious(m_state);
        return;
    }
    // Must precede settle(): a task that has already finished settles inside that call, and
    // loading would then overwrite its result.
    m_state = AsyncValue<T>::loading().withPrevious(m_state);
    settle(std::move(task), m_token, sharedRef());
}

template<typename T>
void FutureElement<T>::cancelBuild()
{
    if (m_token)
        m_token->element = nullptr;
    m_token.reset();
}

template<typename T>
void FutureElement<T>::settled(AsyncValue<T> result)
{
    m_state = result.withPrevious(m_state);
    notifyChanged();
}

template<typename T>
QCoro::Task<void> FutureElement<T>::settle(QCoro::Task<T> task, std::shared_ptr<BuildToken> token,
                                           std::shared_ptr<Ref> ref)
{
    Q_UNUSED(ref)
    AsyncValue<T> result;
    try {
        result = AsyncValue<T>::data(co_await task);
    } catch (...) {
        result = AsyncValue<T>::error(std::current_exception());
    }
    // The element may be gone after the await, so only the token is consulted; that is why this
    // function is static.
    if (token->element)
        static_cast<FutureElement *>(token->element)->settled(std::move(result));
}

} // namespace hl
