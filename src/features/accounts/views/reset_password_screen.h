#pragma once

#include <QUrl>
#include <QWidget>

#include <QCoroTask>

class QPushButton;

namespace hl {

class BusyButton;
class ProviderContainer;
class ValidatedField;

// The page of "/reset-password": turns the mailed link's code into a session, then sets the new
// password, clears the pending link and goes to "/login" (which the router turns into "/command",
// since the user stays signed in).
class ResetPasswordScreen : public QWidget
{
    Q_OBJECT
public:
    // What the page says when its auth call failed for a reason it has no words of its own for.
    static const QString linkFailedText;
    static const QString updateFailedText;

    explicit ResetPasswordScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    ValidatedField *newPasswordField() const { return m_newPassword; }
    ValidatedField *confirmationField() const { return m_confirmation; }
    QPushButton *changeButton() const { return m_change; }

private:
    ProviderContainer &m_providers;
    QCoro::Task<void> handlePasswordReset(QUrl link);
    QCoro::Task<void> updatePassword();
    bool validateForm();

    ValidatedField *m_newPassword;
    ValidatedField *m_confirmation;
    QPushButton *m_change;
    BusyButton *m_changeBusy;
};

} // namespace hl
