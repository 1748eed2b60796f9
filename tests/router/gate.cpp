/*
 * pass() suspends until open() emits opened(); earlier emissions are not remembered.
 */
#include "gate.h"

QCoro::Task<void> Gate::pass()
{
    co_await qCoro(this, &Gate::opened);
}

void Gate::open()
{
    Q_EMIT opened();
}

#include "moc_gate.cpp"
