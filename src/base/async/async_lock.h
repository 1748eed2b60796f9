#pragma once

#include <QCoroTask>

#include <memory>

namespace hl {

namespace detail {
class AsyncLockState;
}

// Lets asynchronous work on the one event loop take turns: a holder keeps the others waiting until it
// lets go, across as many co_awaits as it needs. Waiters are let in one at a time, in the order they
// came, each soon after the one before lets go.
class AsyncLock
{
public:
    // Held until destroyed, or replaced by another hold.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept = default;
        Hold &operator=(Hold &&other) noexcept;
        ~Hold();

        bool isHeld() const { return m_state != nullptr; }

    private:
        friend class AsyncLock;
        explicit Hold(std::shared_ptr<detail::AsyncLockState> state);
        void release();

        std::shared_ptr<detail::AsyncLockState> m_state;
    };

    AsyncLock();
    AsyncLock(const AsyncLock &) = delete;
    AsyncLock &operator=(const AsyncLock &) = delete;

    // Resolves once every earlier holder has let go.
    QCoro::Task<Hold> lock();
    bool isLocked() const;

private:
    std::shared_ptr<detail::AsyncLockState> m_state;
};

} // namespace hl
