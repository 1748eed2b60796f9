#pragma once

#include <QPropertyAnimation>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <chrono>

class QAction;
class QLabel;

namespace hl {

class BusyButton;
class FormButton;
class ProviderContainer;
class ValidatedField;

// Sign-up step 3: the password, then the submission of the whole wizard. A failure stays in the
// error area until the next submission.
class PasswordScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int errorAreaAnimationMs = 300;
    // How long the sign-in page tells a new account to confirm its address: longer than a hint, as
    // the user has to act on it elsewhere.
    static constexpr std::chrono::seconds confirmationNoticeDuration{10};

    // What a new account that must confirm its address is told.
    static QString confirmationNotice(const QString &email);

    explicit PasswordScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    ValidatedField *passwordField() const { return m_field; }
    QAction *visibilityToggle() const { return m_toggle; }
    QLabel *ruleIcon() const { return m_ruleIcon; }
    FormButton *nextButton() const { return m_next; }
    QWidget *errorArea() const { return m_errorArea; }
    QString errorText() const { return m_error; }
    bool isSubmitting() const { return m_submitting; }
    bool isObscured() const { return m_obscured; }

private:
    ProviderContainer &m_providers;
    bool isPasswordValidate() const;
    void onTextChanged(const QString &text);
    void onTap();
    QCoro::Task<void> onSubmitPassword();
    void toggleObscureText();
    void setSubmitting(bool submitting);
    void setError(const QString &error);
    void render();
    void showErrorArea(bool shown);
    // Back to the sign-in page, which tells the user to confirm the address first.
    void leaveForConfirmation(const QString &email);

    bool m_obscured = true;
    QString m_password;
    bool m_submitting = false;
    QString m_error;
    ValidatedField *m_field;
    QAction *m_toggle;
    QLabel *m_ruleIcon;
    FormButton *m_next;
    BusyButton *m_submittingBusy;
    QWidget *m_errorArea;
    QLabel *m_errorLabel;
    QPropertyAnimation m_errorAreaAnimation;
};

} // namespace hl
