/*
 * Opens a message box that has a single accepting button, suspends the caller until the dialog is
 * done, and leaves deleting the box to Qt on close.
 */
#include "features/messages/views/message_alert.h"

#include "ui/await_dialog.h"

#include <QMessageBox>

namespace hl {

QCoro::Task<void> showMessageAlert(QWidget *parent, QString title, QString text)
{
    auto *alert = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    alert->setObjectName(QStringLiteral("messageAlert"));
    alert->addButton(QStringLiteral("확인"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(alert);
}

} // namespace hl
