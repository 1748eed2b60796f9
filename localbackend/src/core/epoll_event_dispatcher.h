#pragma once

#include <QAbstractEventDispatcher>
#include <QHash>
#include <QList>

#include <atomic>
#include <chrono>
#include <vector>

namespace hl::localbackend {

// The event loop of the gateway's thread on one epoll instance. Each request wakes the loop twice
// (the request, then the database's answer); Qt's own dispatcher hands the kernel its whole list of
// sockets at every wait, which the kernel polls one by one and watches anew each time. Here each
// socket is watched once, from the moment its notifier is switched on to the moment it is switched
// off, and a wait costs the same however many sockets are open.
//
// Socket notifiers, timers, posted events and wake-ups from other threads behave as with Qt's own
// dispatcher: a hang-up or an error wakes every notifier of the socket, each notifier fires at most
// once per round, a timer fires at most once per round and then runs again an interval after it was
// due (or after now, when it is late by more than an interval).
class EpollEventDispatcher : public QAbstractEventDispatcher
{
    Q_OBJECT

public:
    explicit EpollEventDispatcher(QObject *parent = nullptr);
    ~EpollEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

private:
    using Clock = std::chrono::steady_clock;

    // The notifiers of one socket, by type (read, write, exception).
    struct Watched
    {
        QSocketNotifier *notifiers[3] = {};
        uint32_t events = 0; // what epoll watches for now
    };
    struct Timer
    {
        int id;
        qint64 interval; // milliseconds
        Qt::TimerType type;
        QObject *object;
        Clock::time_point due;
    };

    void rewatch(int socket, Watched &watched);
    int waitMilliseconds(bool mayWait) const;
    int activateSocketNotifiers();
    int activateTimers();
    void drainWakeUps();

    int m_epoll = -1;
    int m_wakeUps = -1; // an eventfd other threads (and posted events) write to
    std::atomic<bool> m_wakeUpPending{false};
    std::atomic<bool> m_interrupted{false};
    QHash<int, Watched> m_watched;
    std::vector<Timer> m_timers;
    // Notifiers due in this round; one unregistered meanwhile is taken out before it could fire.
    QList<QSocketNotifier *> m_pending;
};

} // namespace hl::localbackend
