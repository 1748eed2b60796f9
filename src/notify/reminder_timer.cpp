/*
 * Covers a long delay with single-shot QTimer steps towards one fixed deadline, starting another
 * step while time is left and emitting fired() once none is.
 */
#include "notify/reminder_timer.h"

#include <algorithm>
#include <limits>

namespace hl {

// QDeadlineTimer takes -1 as "never expires", so a negative delay is raised to 0.
ReminderTimer::ReminderTimer(std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent), m_deadline(std::max<qint64>(delay.count(), 0), Qt::PreciseTimer)
{
    // A coarse timer may be off by 5 %, a minute and a half on a 30-minute reminder.
    m_step.setTimerType(Qt::PreciseTimer);
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &ReminderTimer::stepTowardsDeadline);
    // A delay of 30 days is 2,592,000,000 ms: the first step takes 2,147,483,647 ms and the second
    // the remaining 444,516,353 ms.
    m_step.start(int(std::min<qint64>(m_deadline.remainingTime(), std::numeric_limits<int>::max())));
}

std::chrono::milliseconds ReminderTimer::remainingTime() const
{
    return isActive() ? std::chrono::milliseconds(m_deadline.remainingTime()) : std::chrono::milliseconds(0);
}

void ReminderTimer::stop()
{
    m_step.stop();
}

void ReminderTimer::stepTowardsDeadline()
{
    const qint64 remaining = m_deadline.remainingTime();
    if (remaining > 0) {
        m_step.start(int(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
        return;
    }
    Q_EMIT fired();
}

} // namespace hl

#include "moc_reminder_timer.cpp"
