/*
 * Collects the sign-up e-mail address and hands it on to the password step. Each edit goes through
 * onTextChanged into m_email, and render then turns the check's verdict into the field's message
 * and the button's look. Enter and a click both end in onNextTap, which repeats the check, stores
 * the address in the shared signUpForm answers and pushes the next page.
 */
#include "features/accounts/views/email_screen.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/sign_up_view_model.h"
#include "features/accounts/views/account_card.h"
#include "features/accounts/views/email_check.h"
#include "features/accounts/views/form_button.h"
#include "features/accounts/views/page_stack.h"
#include "features/accounts/views/page_title.h"
#include "features/accounts/views/password_screen.h"
#include "features/accounts/views/step_header.h"
#include "features/accounts/views/validated_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hl {

EmailScreen::EmailScreen(ProviderContainer &providers, const QString &userName, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_field(new ValidatedField(QStringLiteral("Email address")))
    , m_next(new FormButton)
{
    setObjectName(QStringLiteral("EmailScreen"));
    auto *page = new AccountCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    auto *header = new StepHeader(QStringLiteral("What is your Email,"), page->card());
    QVBoxLayout *content = page->content();
    content->addWidget(header);
    QLabel *name = makePageTitle(QStringLiteral("     ") + userName + QStringLiteral("?"), page->card());
    name->setObjectName(QStringLiteral("userNameLine"));
    name->setAlignment(Qt::AlignLeft);
    content->addWidget(name);
    content->addSpacing(8);
    m_field->setFixedWidth(FormButton::buttonWidth);
    // An address is typed as it is: no completion or correction.
    m_field->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText |
                                             Qt::ImhNoAutoUppercase);
    content->addWidget(m_field, 0, Qt::AlignHCenter);
    content->addWidget(m_next, 0, Qt::AlignHCenter);
    content->addStretch();
    // Focus given to the page, as PageStack::push does, lands in the text field.
    setFocusProxy(m_field->lineEdit());

    connect(header, &StepHeader::backRequested, this, [this] { PageStack::pop(this); });
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this, &EmailScreen::onTextChanged);
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, &EmailScreen::onNextTap);
    connect(m_next, &FormButton::clicked, this, &EmailScreen::onNextTap);
    render();
}

// A value here means the address is wrong and holds the message to show; nullopt means no
// complaint, and empty text also gives nullopt.
std::optional<QString> EmailScreen::isEmailValid() const
{
    return emailCheckMessage(m_email);
}

void EmailScreen::onTextChanged(const QString &text)
{
    m_email = text;
    render();
}

void EmailScreen::onNextTap()
{
    // The button reports clicks even while it looks disabled, so the check is repeated here. Empty
    // text has no message and must be refused separately.
    if (m_email.isEmpty() || isEmailValid())
        return;
    auto *form = m_providers.notifier(signUpForm);
    // Copied, extended and set back, so the answers of other steps stay; a second pass replaces
    // the old address.
    QMap<QString, QString> answers = form->state();
    answers.insert(QStringLiteral("email"), m_email);
    form->set(answers);
    PageStack::push(this, new PasswordScreen(m_providers));
}

void EmailScreen::render()
{
    const std::optional<QString> message = isEmailValid();
    m_field->setError(message.value_or(QString()));
    m_next->setDisabledLook(m_email.isEmpty() || message.has_value());
}

} // namespace hl

#include "moc_email_screen.cpp"
