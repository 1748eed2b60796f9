#pragma once

#include <QCoroTask>

#include <coroutine>
#include <utility>

namespace hl::backend {

// Lets a builder be awaited directly (`co_await client.from("notes").select()`): it starts the
// request task and keeps it alive for as long as the caller waits on it.
template<typename T>
class OwningTaskAwaiter
{
public:
    explicit OwningTaskAwaiter(QCoro::Task<T> task)
        : m_task(std::move(task)), m_awaiter(m_task.operator co_await())
    {
    }

    bool await_ready() const noexcept { return m_awaiter.await_ready(); }
    void await_suspend(std::coroutine_handle<> caller) noexcept { m_awaiter.await_suspend(caller); }
    auto await_resume() { return m_awaiter.await_resume(); }

private:
    QCoro::Task<T> m_task;
    decltype(std::declval<const QCoro::Task<T> &>().operator co_await()) m_awaiter;
};

} // namespace hl::backend
