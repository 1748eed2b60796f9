#pragma once

#include "base/state/async_value.h"
#include "base/state/notifier.h"

#include <QCoroTask>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <utility>

namespace hl {

// A notifier with an asynchronous state, the shape of a view model. build() loads the first value and
// runs again on every rebuild; while it runs the state is loading (keeping the previous value), then
// its result or its error. A rebuild that starts later wins over one still in flight. Operations set
// the state with setLoading/setData/setError and decide themselves whether to rethrow; one that
// awaits holds keepAlive() for its whole run. Once the container has let go of the notifier, state
// changes are dropped.
template<typename T>
class AsyncNotifier : public Notifier
{
public:
    const AsyncValue<T> &state() const { return m_state; }

protected:
    virtual QCoro::Task<T> build() = 0;

    // Replaces the state and emits changed(); does nothing once disposed.
    void setState(AsyncValue<T> state);
    // Loading, keeping the current value.
    void setLoading() { setState(AsyncValue<T>::loading().withPrevious(m_state)); }
    void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
    // An error, keeping the current value.
    void setError(std::exception_ptr error)
    {
        setState(AsyncValue<T>::error(std::move(error)).withPrevious(m_state));
    }
    // Runs `work` as one of this notifier's operations, holding keepAlive() until it is over: the
    // state is loading while it runs, then `done`, or its error, which is thrown on as well.
    QCoro::Task<void> track(QCoro::Task<void> work, T done = T{});

private:
    void rebuildState() final;
    void cancelRebuild() final { ++m_generation; }

    // Keeps the notifier alive until its build is over, even if the container has let go of it.
    static QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<Notifier> guard, quint64 generation);

    AsyncValue<T> m_state;
    quint64 m_generation = 0;
};

template<typename T>
void AsyncNotifier<T>::setState(AsyncValue<T> state)
{
    if (isDisposed())
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

template<typename T>
QCoro::Task<void> AsyncNotifier<T>::track(QCoro::Task<void> work, T done)
{
    const std::shared_ptr<Notifier> guard = keepAlive();
    setLoading();
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setError(failure);
        std::rethrow_exception(failure);
    }
    setData(std::move(done));
}

template<typename T>
void AsyncNotifier<T>::rebuildState()
{
    const quint64 generation = ++m_generation;
    QCoro::Task<T> task;
    try {
        task = build();
    } catch (...) {
        m_state = AsyncValue<T>::error(std::current_exception()).withPrevious(m_state);
        return;
    }
    m_state = AsyncValue<T>::loading().withPrevious(m_state);
    settle(std::move(task), keepAlive(), generation);
}

template<typename T>
QCoro::Task<void> AsyncNotifier<T>::settle(QCoro::Task<T> task, std::shared_ptr<Notifier> guard,
                                           quint64 generation)
{
    auto *self = static_cast<AsyncNotifier *>(guard.get());
    AsyncValue<T> result;
    try {
        result = AsyncValue<T>::data(co_await task);
    } catch (...) {
        result = AsyncValue<T>::error(std::current_exception()).withPrevious(self->m_state);
    }
    if (self->m_generation == generation)
        self->setState(std::move(result));
}

} // namespace hl
