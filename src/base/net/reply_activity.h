#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

class QNetworkReply;

namespace hl {

// Lets a coroutine wait until a reply makes progress (request body bytes sent, headers, answer bytes
// or its end), with a limit on the silence. The waiting coroutine is resumed from the event loop, never from
// inside the reply's own signal, so it may abort or drop the reply freely.
class ReplyActivity : public QObject
{
    Q_OBJECT
public:
    class Wait
    {
    public:
        Wait(ReplyActivity &activity, std::chrono::milliseconds limit);
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting);
        // False when nothing happened within the limit.
        bool await_resume() const noexcept { return m_activity.m_happened; }

    private:
        ReplyActivity &m_activity;
        std::chrono::milliseconds m_limit;
    };

    explicit ReplyActivity(QNetworkReply *reply);

    Wait wait(std::chrono::milliseconds limit) { return Wait(*this, limit); }

private:
    void wake(bool happened);

    QTimer m_silence;
    std::coroutine_handle<> m_waiting;
    bool m_happened = false;
};

} // namespace hl
