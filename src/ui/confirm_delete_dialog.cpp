#include "ui/confirm_delete_dialog.h"

#include "ui/theme_colors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <optional>

namespace hl {
namespace {

// Resumes the awaiting coroutine once the dialog is answered, or destroyed unanswered. Resuming is
// posted, so the caller never continues inside the dialog's (or its parent's) teardown.
class DialogAnswer
{
public:
    explicit DialogAnswer(QDialog *dialog) : m_dialog(dialog) {}

    bool await_ready() const noexcept { return m_dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_finished = QObject::connect(m_dialog, &QDialog::finished,
                                      [this, waiter](int result) { settle(waiter, result); });
        m_destroyed =
            QObject::connect(m_dialog, &QObject::destroyed, [this, waiter] { settle(waiter, std::nullopt); });
    }

    bool await_resume() const noexcept { return m_result == QDialog::Accepted; }

private:
    void settle(std::coroutine_handle<> waiter, std::optional<int> result)
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_destroyed);
        m_result = result;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    QPointer<QDialog> m_dialog;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
    std::optional<int> m_result;
};

} // namespace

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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_return co_await DialogAnswer(dialog);
}

bool ConfirmDeleteDialog::askBlocking(QWidget *parent, const QString &title, const QString &body)
{
    auto *dialog = new ConfirmDeleteDialog(title, body, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // exec() answers Rejected by itself when the dialog is destroyed while it runs.
    return dialog->exec() == QDialog::Accepted;
}

} // namespace hl
