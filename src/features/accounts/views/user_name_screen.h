#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

namespace hl {

class BusyButton;
class FormButton;
class ProviderContainer;
class ValidatedField;

// Sign-up step 1: a user name that no other profile has. The check asks the backend before any
// account exists; typing clears its message.
class UserNameScreen : public QWidget
{
    Q_OBJECT
public:
    explicit UserNameScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    ValidatedField *nameField() const { return m_field; }
    FormButton *nextButton() const { return m_next; }
    bool isChecking() const { return m_checking; }

private:
    ProviderContainer &m_providers;
    void onTextChanged(const QString &text);
    void onTap();
    QCoro::Task<void> validateUsername();
    void onNextTap();
    void setChecking(bool checking);
    void setError(const QString &error);
    void render();

    QString m_name;
    QString m_error;
    bool m_checking = false;
    ValidatedField *m_field;
    FormButton *m_next;
    BusyButton *m_checkingBusy;
};

} // namespace hl
