/*
 * Lets a user who came through a reset link choose a new password. When the page is built with a
 * pending reset link, handlePasswordReset() hands the link's code to the view model; separately,
 * the form checks both fields and updatePassword() sends the new password. After a successful
 * change the pending link is cleared and the user is taken to the log-in page. Both coroutines may
 * outlive the page, so they check a QPointer after waiting before they touch it.
 */
#include "features/accounts/views/reset_password_screen.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/reset_password_view_model.h"
#include "features/accounts/views/account_card.h"
#include "features/accounts/views/auth_failure_text.h"
#include "features/accounts/views/page_title.h"
#include "features/accounts/views/password_rule.h"
#include "features/accounts/views/validated_field.h"
#include "router/navigator_provider.h"
#include "router/url_state_provider.h"
#include "ui/busy_button.h"
#include "ui/enter_activates.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace hl {

// Both texts are handed to authFailureText() together with the error: this one when the link's
// code is refused, the next when the change itself fails.
const QString ResetPasswordScreen::linkFailedText =
    QStringLiteral("재설정 링크를 확인하지 못했습니다. 재설정 메일을 다시 요청해 주세요.");
const QString ResetPasswordScreen::updateFailedText =
    QStringLiteral("비밀번호를 바꾸지 못했습니다. 다시 시도해 주세요.");

namespace {

constexpr int fieldWidth = 250;

} // namespace

// The busy wrapper is built from m_change, so the class must declare m_change before m_changeBusy:
// members are initialised in the order of their declaration. The fields and the button start
// without a parent and get one when they are added to the form's layout.
ResetPasswordScreen::ResetPasswordScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_newPassword(new ValidatedField(QStringLiteral("새 비밀번호")))
    , m_confirmation(new ValidatedField(QStringLiteral("비밀번호 확인")))
    , m_change(new QPushButton(QStringLiteral("비밀번호 변경")))
    , m_changeBusy(new BusyButton(m_change, theme::onAccent))
{
    setObjectName(QStringLiteral("ResetPasswordScreen"));
    auto *page = new AccountCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    QVBoxLayout *form = page->content();
    form->addWidget(makePageTitle(QStringLiteral("비밀번호 재설정"), page->card()), 0, Qt::AlignHCenter);
    form->addSpacing(12);
    for (ValidatedField *field : {m_newPassword, m_confirmation}) {
        field->setFixedWidth(fieldWidth);
        field->setObscured(true);
        form->addWidget(field, 0, Qt::AlignHCenter);
    }
    form->addSpacing(8);
    m_change->setObjectName(QStringLiteral("changePasswordButton"));
    m_change->setCursor(Qt::PointingHandCursor);
    m_change->setFixedSize(fieldWidth, 42);
    // The border is 2px in every state and only changes colour, so the focus ring does not shift
    // the label.
    m_change->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { background: %1; color: %5;"
                       " border: 2px solid transparent; border-radius: 8px; font-weight: 600; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border-color: %3; }"
                       "QPushButton:disabled { background: %4; }"),
        {theme::link, theme::accentStrong, theme::focus, theme::grey, theme::onAccent}));
    enterActivates(m_change);
    form->addWidget(m_change, 0, Qt::AlignHCenter);
    form->addStretch();
    // Focus given to the page goes on to the first field, so typing can start at once.
    setFocusProxy(m_newPassword->lineEdit());

    connect(m_newPassword->lineEdit(), &QLineEdit::returnPressed, m_confirmation->lineEdit(),
            [this] { m_confirmation->lineEdit()->setFocus(); });
    // Enter here starts the update without going through the button, so the busy check in
    // updatePassword() is what stops a second submission.
    connect(m_confirmation->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { spawn(this, updatePassword(), QStringLiteral("Password update failed: ")); });
    connect(m_change, &QPushButton::clicked, this,
            [this] { spawn(this, updatePassword(), QStringLiteral("Password update failed: ")); });

    // The pending link is read once, when the page starts.
    if (const std::optional<QString> pending = m_providers.read(urlStateProvider)) {
        // Only the path is searched: "/reset-password?code=abc" starts an exchange, while the same
        // words in the query alone do not.
        const QUrl link(*pending);
        if (link.path().contains(QStringLiteral("reset-password")))
            spawn(this, handlePasswordReset(link), QStringLiteral("Password reset failed: "));
    }
}

// The link is taken by value because the constructor's local is gone by the time the coroutine
// resumes.
QCoro::Task<void> ResetPasswordScreen::handlePasswordReset(QUrl link)
{
    // Full decoding turns an escaped character back into the one the code was issued with: "a%2Bb"
    // becomes "a+b".
    const QString code = QUrlQuery(link).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QPointer<ResetPasswordScreen> self(this);
    try {
        // Nothing follows a successful exchange here; the form is usable from the start and does
        // not wait for it.
        co_await m_providers.notifier(resetPasswordProvider)->exchangeCode(code);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Password reset link failed: ") + errorText(failure));
        if (self)
            showNotice(self, Notice::failure(authFailureText(failure, linkFailedText)));
    }
}

// Both fields are checked on every call, so both messages can show at once, and a field that is
// now right loses its old message. Two empty fields give only the first message, since they match;
// an empty password with "x" as confirmation gives both.
bool ResetPasswordScreen::validateForm()
{
    const QString password = m_newPassword->text();
    if (password.isEmpty())
        m_newPassword->setError(QStringLiteral("새 비밀번호를 입력해주세요"));
    else if (!PasswordRule::isSatisfiedBy(password))
        m_newPassword->setError(QStringLiteral("비밀번호는 8자 이상 20자 이하여야 합니다"));
    else
        m_newPassword->setError(QString());
    m_confirmation->setError(
        m_confirmation->text() != password ? QStringLiteral("비밀번호가 일치하지 않습니다") : QString());
    return m_newPassword->error().isEmpty() && m_confirmation->error().isEmpty();
}

QCoro::Task<void> ResetPasswordScreen::updatePassword()
{
    // The busy test comes first, so the messages do not change while a request is running.
    if (m_changeBusy->isBusy() || !validateForm())
        co_return;
    const QPointer<ResetPasswordScreen> self(this);
    m_changeBusy->setBusy(true);
    try {
        co_await m_providers.notifier(resetPasswordProvider)->updatePassword(m_newPassword->text());
        // The page may have been closed during the request; the password is changed by then, but
        // no message is shown and no navigation follows.
        if (!self)
            co_return;
        m_changeBusy->setBusy(false);
        showMessageBar(self, QStringLiteral("비밀번호가 성공적으로 변경되었습니다."));
        // Clearing the link or navigating may destroy this page, so the container is reached
        // through a local reference and not through the member.
        ProviderContainer &providers = m_providers;
        // Without this, a page built later would find the same link pending and try to exchange
        // its code again.
        providers.notifier(urlStateProvider)->set(std::nullopt);
        if (self)
            providers.read(navigatorProvider)->go(QStringLiteral("/login"));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Password update failed: ") + errorText(failure));
        if (self) {
            // The button is freed before the notice, so the user can try again with the text still
            // in the fields.
            m_changeBusy->setBusy(false);
            showNotice(self, Notice::failure(authFailureText(failure, updateFailedText)));
        }
    }
}

} // namespace hl

#include "moc_reset_password_screen.cpp"
