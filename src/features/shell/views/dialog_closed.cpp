/*
 * Suspends a coroutine until a dialog finishes or is destroyed, then resumes it from the
 * application's event loop.
 */
#include "features/shell/views/dialog_closed.h"

#include <QCoreApplication>
#include <QDialog>

namespace hl {

DialogClosed::DialogClosed(QDialog *dialog) : m_dialog(dialog)
{
}

void DialogClosed::await_suspend(std::coroutine_handle<> waiter)
{
    m_finished = QObject::connect(m_dialog, &QDialog::finished, [this, waiter] { settle(waiter); });
    m_destroyed = QObject::connect(m_dialog, &QObject::destroyed, [this, waiter] { settle(waiter); });
}

void DialogClosed::settle(std::coroutine_handle<> waiter)
{
    // Both connections go at once: a finished dialog can still be destroyed later, and the
    // coroutine must not be resumed twice.
    QObject::disconnect(m_finished);
    QObject::disconnect(m_destroyed);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

} // namespace hl
