/*
 * Takes the password and submits the collected sign-up answers. Typing updates m_password, and
 * render redraws what depends on it. onTap spawns onSubmitPassword, which adds the password to the
 * shared signUpForm answers, awaits signUp and reads the outcome from signUpProvider. An error
 * opens the panel under the button, a required confirmation leads back to the sign-in page with a
 * notice, and otherwise the route becomes "/command". m_submitting holds off a second submission
 * meanwhile.
 */
#include "features/accounts/views/password_screen.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/sign_up_view_model.h"
#include "features/accounts/views/account_card.h"
#include "features/accounts/views/form_button.h"
#include "features/accounts/views/page_stack.h"
#include "features/accounts/views/password_rule.h"
#include "features/accounts/views/sign_up_error_message.h"
#include "features/accounts/views/step_header.h"
#include "features/accounts/views/validated_field.h"
#include "router/navigator_provider.h"
#include "ui/busy_button.h"
#include "ui/glyph.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int ruleIconSide = 18;

} // namespace

// m_submittingBusy is built around m_next, and the animation acts on m_errorArea. Members are
// initialised in declaration order, so the class must declare each of those two before its user.
PasswordScreen::PasswordScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_field(new ValidatedField(QStringLiteral("Password")))
    , m_toggle(new QAction(this))
    , m_ruleIcon(new QLabel)
    , m_next(new FormButton)
    , m_submittingBusy(new BusyButton(m_next, theme::onAccent))
    , m_errorArea(new QWidget)
    , m_errorLabel(new QLabel)
    , m_errorAreaAnimation(m_errorArea, "maximumHeight")
{
    setObjectName(QStringLiteral("PasswordScreen"));
    auto *page = new AccountCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    auto *header = new StepHeader(QStringLiteral("Password"), page->card());
    QVBoxLayout *content = page->content();
    content->addWidget(header);
    content->addSpacing(8);

    m_field->setFixedWidth(FormButton::buttonWidth);
    m_toggle->setObjectName(QStringLiteral("visibilityToggle"));
    m_field->lineEdit()->addAction(m_toggle, QLineEdit::TrailingPosition);
    content->addWidget(m_field, 0, Qt::AlignHCenter);

    auto *rulesTitle = new QLabel(QStringLiteral("         Your password must have :"), page->card());
    QFont bold = rulesTitle->font();
    bold.setBold(true);
    rulesTitle->setFont(bold);
    content->addWidget(rulesTitle, 0, Qt::AlignLeft);

    auto *rule = new QHBoxLayout;
    m_ruleIcon->setObjectName(QStringLiteral("ruleIcon"));
    m_ruleIcon->setFixedSize(ruleIconSide, ruleIconSide);
    rule->addWidget(m_ruleIcon);
    rule->addWidget(new QLabel(QStringLiteral("8 to 20 Characters"), page->card()));
    rule->addStretch();
    content->addLayout(rule);
    content->addSpacing(8);
    content->addWidget(m_next, 0, Qt::AlignHCenter);

    m_errorArea->setObjectName(QStringLiteral("errorArea"));
    m_errorArea->setAttribute(Qt::WA_StyledBackground);
    // The selector names the panel, which keeps its background and rounded corners off the icon
    // and the text inside.
    m_errorArea->setStyleSheet(theme::styleSheet(
        QStringLiteral("QWidget#errorArea { background: %1; border-radius: 8px; }"), {theme::errorPanel}));
    auto *errorLayout = new QHBoxLayout(m_errorArea);
    errorLayout->setContentsMargins(12, 10, 12, 10);
    auto *errorIcon = new QLabel(m_errorArea);
    errorIcon->setPixmap(glyphIcon(Glyph::Error, theme::dangerText).pixmap(20, 20));
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorLabel->setObjectName(QStringLiteral("errorText"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::dangerText}));
    errorLayout->addWidget(m_errorLabel, 1);
    // The panel starts closed; showErrorArea opens it by animating this maximum.
    m_errorArea->setMaximumHeight(0);
    m_errorAreaAnimation.setDuration(errorAreaAnimationMs);
    // Once open, the area takes whatever height its text needs.
    connect(&m_errorAreaAnimation, &QPropertyAnimation::finished, this, [this] {
        // Tells an opening run from a closing one. After closing, the maximum stays at 0 and the
        // panel takes no height.
        if (!m_error.isEmpty())
            m_errorArea->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    content->addWidget(m_errorArea);
    content->addStretch();
    setFocusProxy(m_field->lineEdit());

    connect(header, &StepHeader::backRequested, this, [this] { PageStack::pop(this); });
    connect(m_toggle, &QAction::triggered, this, &PasswordScreen::toggleObscureText);
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this, &PasswordScreen::onTextChanged);
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, &PasswordScreen::onTap);
    connect(m_next, &FormButton::clicked, this, &PasswordScreen::onTap);
    // Sets the icons and the button's look for the still empty password.
    render();
}

bool PasswordScreen::isPasswordValidate() const
{
    return PasswordRule::isSatisfiedBy(m_password);
}

void PasswordScreen::onTextChanged(const QString &text)
{
    m_password = text;
    render();
}

void PasswordScreen::onTap()
{
    // Enter in the field does not go through the button, so its busy look alone would not stop a
    // second submission. The flag is set before the first co_await of onSubmitPassword.
    if (m_submitting)
        return;
    spawn(this, onSubmitPassword(), QStringLiteral("Password Screen Sign Up Error: "),
          QStringLiteral("회원가입을 완료하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
}

QCoro::Task<void> PasswordScreen::onSubmitPassword()
{
    // Leaves without a message: the rule's icon and the grey button already show that the length
    // is not met.
    if (!isPasswordValidate())
        co_return;
    setSubmitting(true);
    // Closes the panel if an earlier attempt left its message there.
    setError(QString());
    ProviderContainer &providers = m_providers;
    auto *form = providers.notifier(signUpForm);
    QMap<QString, QString> answers = form->state();
    // Both answers come from earlier steps through the shared form, not from this page, so they
    // are checked before use. Submitting is switched off ahead of each return, or onTap would go
    // on refusing.
    if (!answers.contains(QStringLiteral("email"))) {
        setSubmitting(false);
        setError(QStringLiteral("이메일 정보가 누락되었습니다."));
        co_return;
    }
    if (!answers.contains(QStringLiteral("name"))) {
        setSubmitting(false);
        setError(QStringLiteral("사용자명 정보가 누락되었습니다."));
        co_return;
    }
    answers.insert(QStringLiteral("password"), m_password);
    // signUp takes no arguments, so the password has to be in the form before the call.
    form->set(answers);

    const QPointer<PasswordScreen> self(this);
    co_await providers.notifier(signUpProvider)->signUp();
    // A sign-up that signed the user in has made the router replace the pages already.
    if (!self)
        co_return;
    // The call hands back no result of its own; success or failure is read from the provider's
    // state afterwards.
    const AsyncValue<SignUpOutcome> outcome = providers.read(signUpProvider);
    // Comes before the branches, so the user can submit again after an error.
    setSubmitting(false);
    if (outcome.hasError()) {
        setError(signUpErrorMessage(signUpErrorText(outcome.error())));
        printWarning(QStringLiteral("Password Screen Sign Up Error: ") + hl::errorText(outcome.error()));
        co_return;
    }
    if (outcome.value() == SignUpOutcome::ConfirmationRequired) {
        // Taken from the local copy made before the wait, so the notice names the address as it
        // was at submission.
        leaveForConfirmation(answers.value(QStringLiteral("email")));
        co_return;
    }
    providers.read(navigatorProvider)->go(QStringLiteral("/command"));
}

QString PasswordScreen::confirmationNotice(const QString &email)
{
    return QStringLiteral("확인 메일을 보냈습니다: %1\n메일의 링크로 주소를 확인한 뒤 로그인해주세요.")
        .arg(email);
}

void PasswordScreen::leaveForConfirmation(const QString &email)
{
    // Fetched before the pages are popped: the notice goes on the window, because this page is
    // about to be deleted.
    QWidget *window = this->window();
    ProviderContainer &providers = m_providers;
    // Only schedules this page's deletion, so the function can finish; the steps below it in the
    // wizard go as well.
    PageStack::popAll(this);
    // The wizard opened as "/signup" itself has no sign-in page below it; going to "/login" from
    // there shows one, and from "/login" stays.
    providers.read(navigatorProvider)->go(QStringLiteral("/login"));
    showMessageBar(window, confirmationNotice(email), {.duration = confirmationNoticeDuration});
}

void PasswordScreen::toggleObscureText()
{
    m_obscured = !m_obscured;
    render();
}

// The flag changes only together with a render, so the button's look and busy state follow it.
void PasswordScreen::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    render();
}

void PasswordScreen::setError(const QString &error)
{
    const bool wasShown = !m_error.isEmpty();
    m_error = error;
    // Must come before showErrorArea, which measures the panel with the new text in it.
    m_errorLabel->setText(error);
    // Animates only between empty and not empty: "" to "A" opens the panel, "A" to "B" just swaps
    // the text, and "B" to "" closes it.
    if (wasShown != !error.isEmpty())
        showErrorArea(!error.isEmpty());
}

void PasswordScreen::showErrorArea(bool shown)
{
    // A run still under way is stopped, so the new one continues from the height reached.
    m_errorAreaAnimation.stop();
    // An open panel has QWIDGETSIZE_MAX as its maximum, and closing from there would show no
    // change for most of the run. With a real height of 60 the smaller value, 60, is the start; a
    // closed panel gives 0.
    m_errorAreaAnimation.setStartValue(qMin(m_errorArea->maximumHeight(), m_errorArea->height()));
    m_errorAreaAnimation.setEndValue(shown ? m_errorArea->sizeHint().height() : 0);
    m_errorAreaAnimation.start();
}

// Derives the widgets' state from m_password, m_obscured and m_submitting alone, so it can be
// called after a change to one of them, in any order and repeatedly.
void PasswordScreen::render()
{
    const bool valid = isPasswordValidate();
    m_field->setObscured(m_obscured);
    m_toggle->setIcon(glyphIcon(m_obscured ? Glyph::Eye : Glyph::EyeOff, theme::grey));
    m_ruleIcon->setProperty("met", valid);
    m_ruleIcon->setPixmap(glyphIcon(Glyph::CheckCircle, valid ? theme::messageGreen : theme::grey)
                              .pixmap(ruleIconSide, ruleIconSide));
    // Grey for either reason: 7 characters typed, or a valid password whose submission is still
    // running.
    m_next->setDisabledLook(!valid || m_submitting);
    m_submittingBusy->setBusy(m_submitting);
}

} // namespace hl

#include "moc_password_screen.cpp"
