#include "base/async/async_lock.h"

#include <QCoroSignal>

namespace hl {

namespace detail {

// Shared by the lock, its hold and its waiters, so that none outliving the others matters.
class AsyncLockState : public QObject
{
    Q_OBJECT
public:
    bool locked = false;
    // Those waiting for their turn: a newcomer queues up behind them even while the lock is free,
    // between a release and the first of them waking up.
    int waiters = 0;

Q_SIGNALS:
    void released();
};

namespace {

// Counts a waiter for as long as it waits, also when its coroutine is destroyed while waiting.
class Waiting
{
public:
    explicit Waiting(AsyncLockState &state) : m_state(state) { ++m_state.waiters; }
    ~Waiting() { --m_state.waiters; }

private:
    AsyncLockState &m_state;
};

} // namespace

} // namespace detail

AsyncLock::Hold::Hold(std::shared_ptr<detail::AsyncLockState> state) : m_state(std::move(state))
{
}

AsyncLock::Hold &AsyncLock::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

AsyncLock::Hold::~Hold()
{
    release();
}

void AsyncLock::Hold::release()
{
    if (!m_state)
        return;
    const std::shared_ptr<detail::AsyncLockState> state = std::move(m_state);
    state->locked = false;
    Q_EMIT state->released();
}

AsyncLock::AsyncLock() : m_state(std::make_shared<detail::AsyncLockState>())
{
}

QCoro::Task<AsyncLock::Hold> AsyncLock::lock()
{
    const std::shared_ptr<detail::AsyncLockState> state = m_state;
    if (state->locked || state->waiters > 0) {
        // Every waiter wakes on a release, in the order it began to wait; the first takes the lock and
        // the others, finding it taken again, go back to waiting behind it.
        const detail::Waiting waiting(*state);
        do {
            co_await qCoro(state.get(), &detail::AsyncLockState::released);
        } while (state->locked);
    }
    state->locked = true;
    co_return Hold(state);
}

bool AsyncLock::isLocked() const
{
    return m_state->locked;
}

} // namespace hl

#include "async_lock.moc"
