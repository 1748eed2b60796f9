#pragma once

#include <QWidget>

namespace hl {

class AuthButton;
class LinkRow;
class ProviderContainer;

// The start of the sign-up wizard, the page of "/signup" and the page the sign-in page's link
// pushes. Its one way on is e-mail and password.
class SignUpScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SignUpScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    AuthButton *emailButton() const { return m_emailButton; }
    LinkRow *loginRow() const { return m_login; }

private:
    ProviderContainer &m_providers;
    void onEmailTap();
    void onLoginTap();

    AuthButton *m_emailButton;
    LinkRow *m_login;
};

} // namespace hl
