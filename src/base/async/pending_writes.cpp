#include "base/async/pending_writes.h"

#include "base/error/error_text.h"
#include "base/log/console.h"

#include <QPointer>

#include <QCoroSignal>

namespace hl {

void PendingWrites::run(const QString &key, QCoro::Task<bool> write)
{
    ++m_running;
    // Dropping the task detaches it; it ends on its own.
    track(key, std::move(write));
}

QCoro::Task<void> PendingWrites::track(QString key, QCoro::Task<bool> write)
{
    const QPointer<PendingWrites> self(this);
    bool stored = false;
    try {
        stored = co_await std::move(write);
    } catch (...) {
        // Counted as not stored below, so settled() reports it to whoever waits.
        printWarning(QStringLiteral("Error in a background write: ") + errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    if (stored)
        m_failed.remove(key);
    else
        m_failed.insert(key);
    --m_running;
    Q_EMIT writeEnded();
}

QCoro::Task<bool> PendingWrites::settled()
{
    const QPointer<PendingWrites> self(this);
    while (self && m_running > 0)
        co_await qCoro(this, &PendingWrites::writeEnded);
    co_return self && m_failed.isEmpty();
}

} // namespace hl

#include "moc_pending_writes.cpp"
