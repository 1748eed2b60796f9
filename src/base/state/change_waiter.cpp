/*
 * Turns notify into a signal that wakes the coroutines waiting in nextChange; a notify with nobody
 * waiting is not remembered.
 */
#include "base/state/change_waiter.h"

#include <QCoroSignal>

namespace hl {

ChangeWaiter::ChangeWaiter() = default;

ChangeWaiter::~ChangeWaiter() = default;

void ChangeWaiter::notify()
{
    Q_EMIT changed();
}

QCoro::Task<void> ChangeWaiter::nextChange()
{
    co_await qCoro(this, &ChangeWaiter::changed);
}

} // namespace hl

#include "moc_change_waiter.cpp"
