#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <QCoroTask>

namespace hl {

class BusyButton;
class FormButton;
class LinkRow;
class ProviderContainer;
class ValidatedField;

// The page of "/login": signs a user in with e-mail and password, then marks the user online and
// moves on to "/command". From here the user opens the sign-up wizard and the reset-mail dialog.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    // What the page says when its auth call failed for a reason it has no words of its own for.
    static const QString signInFailedText;

    explicit LoginScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    ValidatedField *emailField() const { return m_email; }
    ValidatedField *passwordField() const { return m_password; }
    FormButton *nextButton() const { return m_next; }
    LinkRow *signUpRow() const { return m_signUp; }
    LinkRow *resetRow() const { return m_reset; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ProviderContainer &m_providers;
    // The sign-in road.
    QCoro::Task<void> onLoginValidate();
    // Shows each field's message; true when both pass.
    bool validateForm();
    void saveForm();
    void showResetPasswordDialog();
    void signUpTap();

    ValidatedField *m_email;
    ValidatedField *m_password;
    FormButton *m_next;
    BusyButton *m_nextBusy;
    LinkRow *m_signUp;
    LinkRow *m_reset;
    QMap<QString, QString> m_formData;
};

} // namespace hl
