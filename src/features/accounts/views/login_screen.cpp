/*
 * Shows the sign-in form and carries an attempt from the fields to the next route. Enter in the
 * password field and a click on the button both spawn onLoginValidate, which checks the fields,
 * copies them into m_formData, awaits the login and then the presence update, and navigates.
 * m_nextBusy marks a running attempt and holds off a second one. A failure of either wait ends in
 * the same catch block. The two link rows lead to the sign-up wizard and the reset dialog.
 */
#include "features/accounts/views/login_screen.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/login_view_model.h"
#include "features/accounts/views/account_card.h"
#include "features/accounts/views/auth_failure_text.h"
#include "features/accounts/views/form_button.h"
#include "features/accounts/views/link_row.h"
#include "features/accounts/views/page_stack.h"
#include "features/accounts/views/page_title.h"
#include "features/accounts/views/presence.h"
#include "features/accounts/views/reset_mail_dialog.h"
#include "features/accounts/views/sign_up_screen.h"
#include "features/accounts/views/validated_field.h"
#include "router/navigator_provider.h"
#include "ui/busy_button.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace hl {

const QString LoginScreen::signInFailedText = QStringLiteral("로그인하지 못했습니다. 다시 시도해 주세요.");

namespace {

constexpr int fieldWidth = 250;

} // namespace

// Members are initialised in the order the class declares them, so m_next must stay declared
// before m_nextBusy, which is built around it.
LoginScreen::LoginScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_email(new ValidatedField(QStringLiteral("Email")))
    , m_password(new ValidatedField(QStringLiteral("Password")))
    , m_next(new FormButton)
    , m_nextBusy(new BusyButton(m_next, theme::onAccent))
    , m_signUp(new LinkRow(QStringLiteral("계정이 없습니까?"), QStringLiteral("Sign up  ")))
    , m_reset(new LinkRow(QStringLiteral("비밀번호를 잃어버렸습니까?"), QStringLiteral("비밀번호찾기  ")))
{
    setObjectName(QStringLiteral("LoginScreen"));
    auto *page = new AccountCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    QVBoxLayout *form = page->content();
    form->addWidget(makePageTitle(QStringLiteral("로그인하기"), page->card()), 0, Qt::AlignHCenter);
    form->addSpacing(12);
    m_email->setFixedWidth(fieldWidth);
    form->addWidget(m_email, 0, Qt::AlignHCenter);
    m_password->setFixedWidth(fieldWidth);
    m_password->setObscured(true);
    form->addWidget(m_password, 0, Qt::AlignHCenter);
    form->addSpacing(8);
    form->addWidget(m_next, 0, Qt::AlignHCenter);
    form->addSpacing(8);
    form->addWidget(m_signUp);
    form->addWidget(m_reset);
    setFocusProxy(m_email->lineEdit());

    // Enter in the e-mail field only moves on to the password; it does not submit.
    connect(m_email->lineEdit(), &QLineEdit::returnPressed, m_password->lineEdit(),
            [this] { m_password->lineEdit()->setFocus(); });
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { spawn(this, onLoginValidate(), QStringLiteral("Login failed: ")); });
    connect(m_next, &FormButton::clicked, this,
            [this] { spawn(this, onLoginValidate(), QStringLiteral("Login failed: ")); });
    connect(m_signUp, &LinkRow::linkActivated, this, &LoginScreen::signUpTap);
    connect(m_reset, &LinkRow::linkActivated, this, &LoginScreen::showResetPasswordDialog);
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page is there to be typed into. After signing out the window's focus went with the page that
    // was shown before, and the first keys would go nowhere.
    QWidget *focused = window()->focusWidget();
    // Focus that is already inside the page stays where it is, so a page shown again does not pull
    // the cursor out of the password field.
    if (!focused || !isAncestorOf(focused))
        m_email->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// Both messages are set before the result is formed, so two empty fields show two messages at
// once, and a field that now passes loses its old one. Only emptiness is tested, not the form of
// the address.
bool LoginScreen::validateForm()
{
    m_email->setError(m_email->text().isEmpty() ? QStringLiteral("아이디를 입력하세요") : QString());
    m_password->setError(m_password->text().isEmpty() ? QStringLiteral("비밀번호를 입력하세요") : QString());
    return m_email->error().isEmpty() && m_password->error().isEmpty();
}

// Overwrites the values of an earlier attempt, as the map keeps one value per key.
void LoginScreen::saveForm()
{
    m_formData.insert(QStringLiteral("email"), m_email->text());
    m_formData.insert(QStringLiteral("password"), m_password->text());
}

QCoro::Task<void> LoginScreen::onLoginValidate()
{
    // Enter in the password field does not go through the button, so the busy test is needed here
    // too. validateForm comes last because it changes the messages; a hidden or busy page is left
    // as it is.
    if (!isVisible() || m_nextBusy->isBusy() || !validateForm())
        co_return;
    saveForm();
    // The page can be deleted during a co_await. This pointer then turns null, and it is tested
    // after each wait before a member is used.
    const QPointer<LoginScreen> self(this);
    // While signing in, the button shows that the request runs and takes no second tap.
    m_nextBusy->setBusy(true);
    const QString email = m_formData.value(QStringLiteral("email"));
    const QString password = m_formData.value(QStringLiteral("password"));
    ProviderContainer &providers = m_providers;
    try {
        const backend::User user = co_await providers.notifier(logInProvider)->logIn(email, password);
        if (!self)
            co_return;
        printLine(QStringLiteral("Attempting to set user online..."));
        // Awaited before moving on, so an exception from here also ends in the catch below and the
        // route does not change.
        co_await setPresence(providers, user.id(), true);
        if (!self)
            co_return;
        // Cleared before navigating, because a change of route can take this page and its button
        // away.
        m_nextBusy->setBusy(false);
        providers.read(navigatorProvider)->go(QStringLiteral("/command"));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Logged even when the page has gone; only the button and the notice need it.
        printWarning(QStringLiteral("Login failed: ") + errorText(failure));
        if (self) {
            m_nextBusy->setBusy(false);
            showNotice(self, Notice::failure(QStringLiteral("로그인 실패: ") +
                                             authFailureText(failure, signInFailedText)));
        }
    }
}

void LoginScreen::showResetPasswordDialog()
{
    auto *dialog = new ResetMailDialog(m_providers, this);
    dialog->open();
}

void LoginScreen::signUpTap()
{
    // The wizard is laid on top, so this page and its typed text are there again when the wizard
    // is popped.
    PageStack::push(this, new SignUpScreen(m_providers));
}

} // namespace hl

#include "moc_login_screen.cpp"
