#include "ui/await_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace hl {

namespace {

// What one wait knows, shared by the copies of its awaiter (the compiler may copy it into the frame)
// and watched, not owned, by the signal handlers: once the frame is gone, nothing resumes it.
struct DialogWait
{
    ~DialogWait()
    {
        QObject::disconnect(finished);
        QObject::disconnect(destroyed);
    }

    QPointer<QDialog> dialog;
    QMetaObject::Connection finished;
    QMetaObject::Connection destroyed;
    int result = QDialog::Rejected;
    bool deleteAfter = false;
};

// Resumes the waiter once the dialog is finished or destroyed, whichever comes first.
class DialogEnd
{
public:
    explicit DialogEnd(QDialog *dialog) : m_wait(std::make_shared<DialogWait>()) { m_wait->dialog = dialog; }

    bool await_ready() const noexcept { return m_wait->dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        QDialog *dialog = m_wait->dialog;
        const std::weak_ptr<DialogWait> wait = m_wait;
        m_wait->finished = QObject::connect(dialog, &QDialog::finished,
                                            [wait, waiter](int result) { settle(wait, waiter, result); });
        m_wait->destroyed = QObject::connect(dialog, &QObject::destroyed,
                                             [wait, waiter] { settle(wait, waiter, QDialog::Rejected); });
        // Closing would delete it before the waiter resumes; it goes once the waiter has read it.
        m_wait->deleteAfter = dialog->testAttribute(Qt::WA_DeleteOnClose);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!dialog->isVisible())
            dialog->open();
    }

    int await_resume() const noexcept { return m_wait->result; }

private:
    static void settle(const std::weak_ptr<DialogWait> &weak, std::coroutine_handle<> waiter, int result)
    {
        const std::shared_ptr<DialogWait> wait = weak.lock();
        if (!wait)
            return;
        QObject::disconnect(wait->finished);
        QObject::disconnect(wait->destroyed);
        wait->result = result;
        // Posted, and dropped if the frame is gone by then. Resuming may end the frame, so what
        // follows it is copied first.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, waiter, dialog = wait->dialog, deleteAfter = wait->deleteAfter] {
                if (!weak.expired())
                    waiter.resume();
                if (deleteAfter && dialog)
                    dialog->deleteLater();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<DialogWait> m_wait;
};

} // namespace

QCoro::Task<int> awaitDialog(QDialog *dialog)
{
    // A named awaiter: g++ 12 mishandles a braced temporary inside co_await.
    DialogEnd end(dialog);
    co_return co_await end;
}

} // namespace hl
