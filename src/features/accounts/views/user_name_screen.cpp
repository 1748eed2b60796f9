/*
 * Asks for a user name, has the sign-up view model check that it is not taken, and then opens the
 * e-mail step. The button and the Enter key both lead to onTap, which starts the check as a
 * coroutine. Text, error and checking flag are the whole state of the page; the setters and the
 * text handler change them and then call render, which copies them to the widgets.
 */
#include "features/accounts/views/user_name_screen.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/sign_up_view_model.h"
#include "features/accounts/views/account_card.h"
#include "features/accounts/views/email_screen.h"
#include "features/accounts/views/form_button.h"
#include "features/accounts/views/page_stack.h"
#include "features/accounts/views/step_header.h"
#include "features/accounts/views/validated_field.h"
#include "ui/busy_button.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace hl {

UserNameScreen::UserNameScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_field(new ValidatedField(QStringLiteral("Username")))
    , m_next(new FormButton)
    , m_checkingBusy(new BusyButton(m_next, theme::onAccent))
{
    setObjectName(QStringLiteral("UserNameScreen"));
    auto *page = new AccountCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    auto *header = new StepHeader(QStringLiteral("Create Username"), page->card());
    QVBoxLayout *content = page->content();
    content->addWidget(header);
    auto *hint = new QLabel(QStringLiteral("나중에 언제든지 변경할 수 있습니다."), page->card());
    hint->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
    content->addWidget(hint);
    content->addSpacing(8);
    m_field->setFixedWidth(FormButton::buttonWidth);
    content->addWidget(m_field, 0, Qt::AlignHCenter);
    content->addWidget(m_next, 0, Qt::AlignHCenter);
    content->addStretch();
    // Focus given to the page lands in the text field, so the user can type at once.
    setFocusProxy(m_field->lineEdit());

    connect(header, &StepHeader::backRequested, this, [this] { PageStack::pop(this); });
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this, &UserNameScreen::onTextChanged);
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, &UserNameScreen::onTap);
    connect(m_next, &FormButton::clicked, this, &UserNameScreen::onTap);
    // With no name yet, this first call gives the button its disabled look.
    render();
}

void UserNameScreen::onTextChanged(const QString &text)
{
    m_name = text;
    m_error.clear();
    render();
}

void UserNameScreen::onTap()
{
    // Enter in the field arrives here whatever the button looks like, so an empty name and a
    // second check during a running one are turned away here.
    if (m_checking || m_name.isEmpty())
        return;
    spawn(this, validateUsername(), QStringLiteral("User name check failed: "));
}

QCoro::Task<void> UserNameScreen::validateUsername()
{
    setChecking(true);
    setError(QString());
    const QPointer<UserNameScreen> self(this);
    const QString name = m_name;
    QString error;
    bool taken = false;
    try {
        taken = co_await m_providers.notifier(signUpProvider)->isUserNameTaken(name);
    } catch (...) {
        error = QStringLiteral("오류가 발생했습니다. 다시 시도해주세요.");
    }
    // The page may be destroyed while the answer is pending; no member may be touched before this
    // test.
    if (!self)
        co_return;
    // After a failed check taken is still false, so the failure text stays. From here an empty
    // error means that the name is free.
    if (taken)
        error = QStringLiteral("이미 사용 중인 사용자 이름입니다.");
    setError(error);
    if (error.isEmpty())
        onNextTap();
    // Reached after a taken name, a failed check and a free one alike, so the user can try again
    // or come back to a working button.
    setChecking(false);
}

void UserNameScreen::onNextTap()
{
    if (m_name.isEmpty())
        return;
    m_providers.notifier(signUpForm)->set({{QStringLiteral("name"), m_name}});
    PageStack::push(this, new EmailScreen(m_providers, m_name));
}

void UserNameScreen::setChecking(bool checking)
{
    m_checking = checking;
    render();
}

void UserNameScreen::setError(const QString &error)
{
    m_error = error;
    render();
}

void UserNameScreen::render()
{
    m_field->setError(m_error);
    m_next->setDisabledLook(m_checking || m_name.isEmpty());
    m_checkingBusy->setBusy(m_checking);
}

} // namespace hl

#include "moc_user_name_screen.cpp"
