/*
 * Shows a warning box and awaits its answer as a bool; a host that is already gone counts as a
 * refusal.
 */
#include "features/automation/views/hidden_code_question_box.h"

#include "ui/await_dialog.h"
#include "ui/dialog_colours.h"

#include <QMessageBox>

namespace hl {

QCoro::Task<bool> askHiddenCodeQuestion(QPointer<QWidget> host, HiddenCodeQuestion question, QString acceptText)
{
    if (!host)
        co_return false;
    auto *ask =
        new QMessageBox(QMessageBox::Warning, question.title, question.text, QMessageBox::NoButton, host);
    ask->setObjectName(QStringLiteral("hiddenCodeQuestion"));
    keepLightDialogColours(*ask);
    ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    ask->addButton(acceptText, QMessageBox::AcceptRole);
    // No pointer to the box is kept after this call, so it has to delete itself once closed.
    ask->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(ask);
    co_return answer == QDialog::Accepted;
}

} // namespace hl
