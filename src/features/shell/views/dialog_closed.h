#pragma once

#include <QMetaObject>
#include <QPointer>

#include <coroutine>

class QDialog;

namespace hl {

// co_await DialogClosed(dialog): resumes once the dialog is finished or destroyed, whichever comes
// first. Resuming is posted, so the caller never continues inside the dialog's teardown.
class DialogClosed
{
public:
    explicit DialogClosed(QDialog *dialog);

    bool await_ready() const noexcept { return m_dialog.isNull(); }
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const noexcept {}

private:
    void settle(std::coroutine_handle<> waiter);

    QPointer<QDialog> m_dialog;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};

} // namespace hl
