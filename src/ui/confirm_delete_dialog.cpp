/*
 * Builds a title, a body text and two flat buttons, and turns the answer into a bool. The buttons
 * map to the dialog's accept and reject, and ask() wraps opening, waiting and deletion in one
 * coroutine, so its callers never handle the dialog themselves.
 */
#include "ui/confirm_delete_dialog.h"

#include "ui/await_dialog.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

ConfirmDeleteDialog::ConfirmDeleteDialog(const QString &title, const QString &body, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmDeleteDialog"));
    setWindowTitle(title);
    setMinimumWidth(320);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->setSpacing(16);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("confirmDeleteTitle"));
    // Title and body come from the caller and may contain text that looks like markup; plain
    // format shows it literally.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleLabel->setFont(titleFont);
    layout->addWidget(titleLabel);

    auto *bodyLabel = new QLabel(body, this);
    bodyLabel->setObjectName(QStringLiteral("confirmDeleteBody"));
    bodyLabel->setTextFormat(Qt::PlainText);
    bodyLabel->setWordWrap(true);
    layout->addWidget(bodyLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *remove = new QPushButton(QStringLiteral("삭제"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    // The selector matches flat buttons only, so the red depends on the setFlat(true) call in the
    // loop below.
    remove->setStyleSheet(QStringLiteral("QPushButton:flat { color: %1; }").arg(theme::messageRed.name()));
    for (QPushButton *button : {cancel, remove}) {
        button->setFlat(true);
        // Enter must not delete by accident.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> ConfirmDeleteDialog::ask(QWidget *parent, QString title, QString body)
{
    auto *dialog = new ConfirmDeleteDialog(title, body, parent);
    // Hands the deletion to awaitDialog, which switches the attribute off during the wait and
    // deletes the dialog after this coroutine has resumed. Nothing needs deleting here.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await awaitDialog(dialog);
    // Uses only the result code, because the dialog may already be gone with its parent. That case
    // arrives as Rejected and so yields false.
    co_return result == QDialog::Accepted;
}

} // namespace hl

#include "moc_confirm_delete_dialog.cpp"
