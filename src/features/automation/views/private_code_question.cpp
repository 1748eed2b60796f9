/*
 * Asks in a message box whether private code may go out with a public template, and returns the
 * choice once the box is done. The answer starts as Cancel and changes only when one of the other
 * two buttons was clicked, so a closed or destroyed box publishes nothing.
 */
#include "features/automation/views/private_code_question.h"

#include "ui/await_dialog.h"
#include "ui/dialog_colours.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace hl {

QCoro::Task<PrivateCodeAnswer> askBeforePublishingPrivateCode(QPointer<QWidget> host, QStringList scripts)
{
    if (!host)
        co_return PrivateCodeAnswer::Cancel;
    QStringList quoted;
    for (const QString &name : std::as_const(scripts))
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    // The box is a child of the host and can be destroyed with it during the wait, hence the
    // QPointer and the checks after it.
    QPointer<QMessageBox> ask = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Publish private code?"),
        QStringLiteral("This template keeps the code of scripts you keep private or hidden: %1.\nOnce the "
                       "template is public, anyone signed in can read that code.")
            .arg(quoted.join(QStringLiteral(", "))),
        QMessageBox::NoButton, host);
    ask->setObjectName(QStringLiteral("privateCodeQuestion"));
    keepLightDialogColours(*ask);
    QPushButton *cancel = ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *keepPrivate = ask->addButton(QStringLiteral("Save as Private"), QMessageBox::ActionRole);
    QPushButton *publish = ask->addButton(QStringLiteral("Publish the Code"), QMessageBox::AcceptRole);
    // Enter picks Cancel, so publishing takes a deliberate choice.
    ask->setDefaultButton(cancel);
    co_await awaitDialog(ask);
    PrivateCodeAnswer answer = PrivateCodeAnswer::Cancel;
    if (ask && ask->clickedButton() == keepPrivate)
        answer = PrivateCodeAnswer::SavePrivate;
    else if (ask && ask->clickedButton() == publish)
        answer = PrivateCodeAnswer::Publish;
    if (ask)
        ask->deleteLater();
    co_return answer;
}

} // namespace hl
