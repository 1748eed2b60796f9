/*
 * Checks an e-mail address and asks the log-in view model to mail a reset link to it. A click on
 * the send button starts send(), which validates, marks the button busy, awaits the request and
 * then either closes the dialog or reports the failure. The dialog can be cancelled and deleted
 * during that wait, so everything after the await depends on guarded pointers.
 */
#include "features/accounts/views/reset_mail_dialog.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/login_view_model.h"
#include "features/accounts/views/auth_failure_text.h"
#include "features/accounts/views/validated_field.h"
#include "ui/busy_button.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace hl {

const QString ResetMailDialog::sendFailedText =
    QStringLiteral("재설정 메일을 보내지 못했습니다. 다시 시도해 주세요.");

ResetMailDialog::ResetMailDialog(ProviderContainer &providers, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_email(new ValidatedField(QStringLiteral("name@example.com"), this))
    , m_page(parent)
{
    setObjectName(QStringLiteral("resetMailDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("비밀번호 재설정"));

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("비밀번호 재설정"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addWidget(new QLabel(
        QStringLiteral("등록된 이메일 주소를 입력하시면\n비밀번호 재설정 링크를 보내드립니다."), this));
    m_email->setCaption(QStringLiteral("이메일"));
    layout->addWidget(m_email);

    auto *buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    // The action role neither accepts nor rejects the dialog, so a click leaves it open and send()
    // closes it after success.
    m_send = buttons->addButton(QStringLiteral("전송"), QDialogButtonBox::ActionRole);
    m_send->setDefault(true);
    m_sendBusy = new BusyButton(m_send, theme::lightBlue);
    layout->addWidget(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this,
            [this] { spawn(this, send(), QStringLiteral("Reset mail request failed: ")); });
    // A message about an earlier value would stand under a value it is not about.
    connect(m_email->lineEdit(), &QLineEdit::textChanged, this, [this] { m_email->setError(QString()); });
}

// The empty case comes first, so that it gets its own message. Beyond that only an at sign is
// required: "kim" is refused and "a@b" passes.
QString ResetMailDialog::validate() const
{
    const QString email = m_email->text();
    if (email.isEmpty())
        return QStringLiteral("이메일을 입력해주세요");
    if (!email.contains(QLatin1Char('@')))
        return QStringLiteral("올바른 이메일 형식이 아닙니다");
    return {};
}

QCoro::Task<void> ResetMailDialog::send()
{
    if (m_sendBusy->isBusy())
        co_return;
    // Setting the result even when it is empty clears a message left from the last try.
    m_email->setError(validate());
    if (!m_email->error().isEmpty())
        co_return;
    const QPointer<ResetMailDialog> self(this);
    // m_page goes away with the dialog, so the coroutine takes its own copy before it waits.
    const QPointer<QWidget> page = m_page;
    // Mailing can take a while; the button shows that it runs and takes no second tap meanwhile.
    m_sendBusy->setBusy(true);
    try {
        co_await m_providers.notifier(logInProvider)->resetPassword(m_email->text());
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Password reset mail failed: ") + errorText(failure));
        // Members may be touched only while the dialog lives. After a cancel the failure is just
        // logged; otherwise the button is freed for another try and the notice goes to the page,
        // or to the dialog when it has no page.
        if (self) {
            m_sendBusy->setBusy(false);
            showNotice(page ? page.data() : self.data(),
                       Notice::failure(authFailureText(failure, sendFailedText)));
        }
        co_return;
    }
    // The user closed the dialog during the request, so the success is not announced either.
    if (!self)
        co_return;
    // Accepting closes the dialog, which then deletes itself, so the message goes to the page
    // through the local pointer.
    self->accept();
    if (page)
        showMessageBar(page, QStringLiteral("비밀번호 재설정 이메일을 발송했습니다."));
}

} // namespace hl

#include "moc_reset_mail_dialog.cpp"
