/*
 * Builds the first page of the sign-up wizard inside an account card and routes its two ways out.
 * The constructor lays out the title, three intro lines, the e-mail button and the login link,
 * then connects both controls to slots. The button stacks the user name step on top of this page,
 * handing on the same provider container. The link tries to step back in the page stack first and
 * uses the navigator only when that does not succeed.
 */
#include "features/accounts/views/sign_up_screen.h"

#include "base/state/provider_container.h"
#include "features/accounts/views/account_card.h"
#include "features/accounts/views/auth_button.h"
#include "features/accounts/views/link_row.h"
#include "features/accounts/views/page_stack.h"
#include "features/accounts/views/page_title.h"
#include "features/accounts/views/user_name_screen.h"
#include "router/navigator_provider.h"
#include "ui/glyph.h"
#include "ui/theme_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hl {

SignUpScreen::SignUpScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_emailButton(new AuthButton(QStringLiteral("   Use Email & password"),
                                   glyphIcon(Glyph::Envelope, theme::onAccent)))
    , m_login(new LinkRow(QStringLiteral("이미 계정이 있습니까?"), QStringLiteral("Login ")))
{
    setObjectName(QStringLiteral("SignUpScreen"));
    auto *page = new AccountCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    QVBoxLayout *content = page->content();
    content->addWidget(makePageTitle(QStringLiteral("계정 생성하기"), page->card()), 0, Qt::AlignHCenter);
    content->addSpacing(8);
    // Each line gets a label of its own, so every line is centred by itself and takes the layout's
    // spacing.
    for (const QString &line : {QStringLiteral("계정을 생성하고,"), QStringLiteral(" 동료들을 팔로우하고, "),
                                QStringLiteral("당신의 업무생산성을 높이세요.")}) {
        auto *label = new QLabel(line, page->card());
        label->setObjectName(QStringLiteral("introLine"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
        content->addWidget(label);
    }
    content->addSpacing(16);
    // The button and the link row were made without a parent; adding them to the layout gives them
    // one, which then deletes them.
    content->addWidget(m_emailButton, 0, Qt::AlignHCenter);
    content->addSpacing(8);
    content->addWidget(m_login);

    connect(m_emailButton, &AuthButton::clicked, this, &SignUpScreen::onEmailTap);
    connect(m_login, &LinkRow::linkActivated, this, &SignUpScreen::onLoginTap);
}

void SignUpScreen::onEmailTap()
{
    PageStack::push(this, new UserNameScreen(m_providers));
}

void SignUpScreen::onLoginTap()
{
    // Shown as "/signup" itself, there is no sign-in page below to go back to.
    if (!PageStack::pop(this))
        m_providers.read(navigatorProvider)->go(QStringLiteral("/login"));
}

} // namespace hl

#include "moc_sign_up_screen.cpp"
