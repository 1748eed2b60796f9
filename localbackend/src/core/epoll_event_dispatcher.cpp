/*
 * Runs a Qt event loop on one epoll instance, with an eventfd in the same set so that other
 * threads can end a wait. A round sends posted events, waits no longer than the next timer allows,
 * gathers the ready notifiers in m_pending, fires them, and then fires the due timers. Handlers
 * may add or remove notifiers and timers during the round, so neither firing step keeps an
 * iterator across an event. The two atomics carry signals between threads; the other containers
 * have no lock and belong to the loop's thread.
 */
#include "core/epoll_event_dispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace hl::localbackend {

namespace {

// Watched::notifiers uses the same index, so a slot and its epoll bit always go together.
constexpr uint32_t eventsOf[3] = {EPOLLIN, EPOLLOUT, EPOLLPRI}; // by QSocketNotifier::Type

} // namespace

EpollEventDispatcher::EpollEventDispatcher(QObject *parent)
    : QAbstractEventDispatcher(parent)
    , m_epoll(epoll_create1(EPOLL_CLOEXEC))
    , m_wakeUps(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_epoll < 0 || m_wakeUps < 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot make the event loop's epoll instance");
    epoll_event event{};
    event.events = EPOLLIN;
    // processEvents() tells wake-ups from sockets by this number.
    event.data.fd = m_wakeUps;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeUps, &event) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot watch the event loop's wake-ups");
}

EpollEventDispatcher::~EpollEventDispatcher()
{
    ::close(m_wakeUps);
    ::close(m_epoll);
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    // Cleared before any handler runs: an old interrupt() does not end this round, while one made
    // by a posted event's handler does.
    m_interrupted.store(false, std::memory_order_relaxed);
    Q_EMIT awake();
    // An event posted from here on calls wakeUp(), so the wait below cannot sleep through it.
    QCoreApplication::sendPostedEvents();

    const bool includeNotifiers = !(flags & QEventLoop::ExcludeSocketNotifiers);
    const bool includeTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool mayWait =
        (flags & QEventLoop::WaitForMoreEvents) && !m_interrupted.load(std::memory_order_relaxed);
    if (mayWait)
        Q_EMIT aboutToBlock();
    // Also catches an interrupt() made by a slot connected to aboutToBlock().
    if (m_interrupted.load(std::memory_order_relaxed))
        return false;

    const int timeout = mayWait ? waitMilliseconds(includeTimers) : 0;
    int handled = 0;
    if (includeNotifiers) {
        // Sockets beyond 64 are not lost: the watch is level-triggered, so they are still ready at
        // the next wait.
        epoll_event ready[64];
        // A wait cut short by a signal returns -1, which leaves the loop below with nothing to do
        // and lets the timers run.
        const int count = epoll_wait(m_epoll, ready, int(std::size(ready)), timeout);
        for (int i = 0; i < count; ++i) {
            const int socket = ready[i].data.fd;
            if (socket == m_wakeUps) {
                drainWakeUps();
                continue;
            }
            const auto watched = m_watched.constFind(socket);
            if (watched == m_watched.constEnd())
                continue;
            // As with poll(): a hang-up or an error is news for every notifier of the socket.
            const bool broken = ready[i].events & (EPOLLHUP | EPOLLERR);
            // Notifiers are only gathered here; firing them now could change m_watched while
            // `watched` still points into it.
            for (int type = 0; type < 3; ++type) {
                QSocketNotifier *notifier = watched->notifiers[type];
                if (notifier && (broken || (ready[i].events & eventsOf[type])))
                    m_pending.append(notifier);
            }
        }
        handled += activateSocketNotifiers();
    } else {
        // Sockets are left alone this round: only a wake-up or a timer ends the wait.
        pollfd wakeUps{m_wakeUps, POLLIN, 0};
        if (::poll(&wakeUps, 1, timeout) > 0)
            drainWakeUps();
    }
    if (includeTimers)
        handled += activateTimers();
    // Posted events and wake-ups are not counted, so a round that handled nothing else returns
    // false.
    return handled > 0;
}

int EpollEventDispatcher::activateSocketNotifiers()
{
    int activated = 0;
    while (!m_pending.isEmpty()) {
        // Taken off the list before its event is sent, so a nested processEvents() in the handler
        // does not fire it a second time.
        QSocketNotifier *notifier = m_pending.takeFirst();
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        ++activated;
    }
    return activated;
}

int EpollEventDispatcher::waitMilliseconds(bool withTimers) const
{
    // No timer to wait for: -1 makes epoll_wait() and poll() wait without limit.
    if (!withTimers || m_timers.empty())
        return -1;
    const auto next =
        std::min_element(m_timers.cbegin(), m_timers.cend(), [](const Timer &left, const Timer &right) {
            return left.due < right.due;
        })->due;
    const auto now = Clock::now();
    if (next <= now)
        return 0;
    // Rounded up: waking before a timer is due would only spin until it is.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    // INT_MAX milliseconds is about 24.8 days; a timer further off merely causes an early wake-up
    // and another wait.
    return int(std::min<qint64>(wait, INT_MAX));
}

int EpollEventDispatcher::activateTimers()
{
    if (m_timers.empty())
        return 0;
    const auto now = Clock::now();
    // Ids rather than iterators, because a handler that starts or stops a timer changes m_timers
    // and would invalidate them.
    QVarLengthArray<int, 16> due;
    for (const Timer &timer : m_timers) {
        if (timer.due <= now)
            due.append(timer.id);
    }
    int fired = 0;
    for (const int id : due) {
        // A timer stopped by an earlier one this round does not fire; one started anew waits.
        const auto timer = std::find_if(m_timers.begin(), m_timers.end(),
                                        [id](const Timer &candidate) { return candidate.id == id; });
        if (timer == m_timers.end() || timer->due > now)
            continue;
        const auto interval = std::chrono::milliseconds(timer->interval);
        // Counted from the due time so that delays do not add up. With an interval of 100, a timer
        // due at 1000 and fired at 1030 is next due at 1100; fired at 1250, 1100 is already past,
        // so it becomes 1350. This is settled before the event is sent, as the handler may remove
        // the timer and leave `timer` dangling.
        timer->due += interval;
        if (timer->due < now)
            timer->due = now + interval;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(timer->object, &event);
        ++fired;
    }
    return fired;
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier *notifier)
{
    const int socket = int(notifier->socket());
    Watched &watched = m_watched[socket];
    // One slot per socket and type: a second notifier of the same type replaces the first.
    watched.notifiers[notifier->type()] = notifier;
    rewatch(socket, watched);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    m_pending.removeOne(notifier);
    const int socket = int(notifier->socket());
    const auto watched = m_watched.find(socket);
    // The slot may by now hold a newer notifier for the same socket number, which must stay
    // watched.
    if (watched == m_watched.end() || watched->notifiers[notifier->type()] != notifier)
        return;
    watched->notifiers[notifier->type()] = nullptr;
    rewatch(socket, *watched);
    if (watched->events == 0)
        m_watched.erase(watched);
}

// Brings epoll's mask for a socket in line with its notifiers. `events` is the mask in force, 0
// meaning not in the set, and picks the operation: a first read notifier goes from 0 to EPOLLIN by
// ADD, and a write notifier joining it gives EPOLLIN | EPOLLOUT by MOD.
void EpollEventDispatcher::rewatch(int socket, Watched &watched)
{
    uint32_t wanted = 0;
    for (int type = 0; type < 3; ++type) {
        if (watched.notifiers[type])
            wanted |= eventsOf[type];
    }
    if (wanted == watched.events)
        return;
    epoll_event event{};
    event.events = wanted;
    event.data.fd = socket;
    if (wanted == 0) {
        // The socket may be closed already, which took it out of the set by itself.
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
    } else if (epoll_ctl(m_epoll, watched.events ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event) != 0) {
        // The number now belongs to a new socket (the old one closed while watched), or was never
        // taken out of the set: whichever the set holds, the other operation fits.
        if (epoll_ctl(m_epoll, watched.events ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket, &event) != 0) {
            qWarning("EpollEventDispatcher: cannot watch socket %d: %s", socket, strerror(errno));
            // Recorded as not watched, so the next registration on this socket tries again.
            wanted = 0;
        }
    }
    watched.events = wanted;
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                                         QObject *object)
{
    m_timers.push_back(
        {timerId, interval, timerType, object, Clock::now() + std::chrono::milliseconds(interval)});
}

bool EpollEventDispatcher::unregisterTimer(int timerId)
{
    const auto timer = std::find_if(m_timers.begin(), m_timers.end(),
                                    [timerId](const Timer &candidate) { return candidate.id == timerId; });
    if (timer == m_timers.end())
        return false;
    m_timers.erase(timer);
    return true;
}

bool EpollEventDispatcher::unregisterTimers(QObject *object)
{
    const auto kept = std::remove_if(m_timers.begin(), m_timers.end(),
                                     [object](const Timer &timer) { return timer.object == object; });
    const bool any = kept != m_timers.end();
    m_timers.erase(kept, m_timers.end());
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> EpollEventDispatcher::registeredTimers(QObject *object) const
{
    QList<TimerInfo> timers;
    for (const Timer &timer : m_timers) {
        if (timer.object == object)
            timers.append(TimerInfo(timer.id, int(timer.interval), timer.type));
    }
    return timers;
}

int EpollEventDispatcher::remainingTime(int timerId)
{
    const auto timer = std::find_if(m_timers.cbegin(), m_timers.cend(),
                                    [timerId](const Timer &candidate) { return candidate.id == timerId; });
    if (timer == m_timers.cend())
        return -1;
    // Rounded up as in waitMilliseconds(), so 0.4 ms left reads as 1; an overdue timer gives 0,
    // and -1 is kept for an unknown id.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(timer->due - Clock::now()).count();
    return int(std::clamp<qint64>(left, 0, INT_MAX));
}

void EpollEventDispatcher::wakeUp()
{
    // One write until the loop has read it: posting many events costs one wake-up.
    if (!m_wakeUpPending.exchange(true, std::memory_order_acq_rel))
        eventfd_write(m_wakeUps, 1);
}

void EpollEventDispatcher::interrupt()
{
    // Set before the wake-up, which ends a wait already under way.
    m_interrupted.store(true, std::memory_order_relaxed);
    wakeUp();
}

void EpollEventDispatcher::drainWakeUps()
{
    eventfd_t count = 0;
    // Resets the counter to zero however many writes it holds. The flag is cleared only
    // afterwards: the other way round, this read could swallow a fresh write while the flag stayed
    // set, and later wake-ups would write nothing.
    eventfd_read(m_wakeUps, &count);
    m_wakeUpPending.store(false, std::memory_order_release);
}

} // namespace hl::localbackend
