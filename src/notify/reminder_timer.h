#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace hl {

// A one-shot timer for any delay: QTimer stops at INT_MAX milliseconds (about 24.8 days), so a
// longer wait is covered by a chain of shorter ones towards one deadline. Starts when constructed.
class ReminderTimer : public QObject
{
    Q_OBJECT
public:
    explicit ReminderTimer(std::chrono::milliseconds delay, QObject *parent = nullptr);

    bool isActive() const { return m_step.isActive(); }
    std::chrono::milliseconds remainingTime() const;
    void stop();

Q_SIGNALS:
    void fired();

private:
    void stepTowardsDeadline();

    QDeadlineTimer m_deadline;
    QTimer m_step;
};

} // namespace hl
