#pragma once

#include <QDialog>
#include <QPointer>

#include <QCoroTask>

class QPushButton;

namespace hl {

class BusyButton;
class ProviderContainer;
class ValidatedField;

// Asks the backend to mail a password-reset link to the address typed in. It stays open, with its
// text, when the request fails; it closes when the mail is on its way. A field message goes as soon
// as the address is edited. It deletes itself on closing.
class ResetMailDialog : public QDialog
{
    Q_OBJECT
public:
    // What the page says when its auth call failed for a reason it has no words of its own for.
    static const QString sendFailedText;

    ResetMailDialog(ProviderContainer &providers, QWidget *parent);

    ValidatedField *emailField() const { return m_email; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *sendButton() const { return m_send; }

private:
    ProviderContainer &m_providers;
    // The field's message, or none when the value may be sent.
    QString validate() const;
    QCoro::Task<void> send();

    ValidatedField *m_email;
    QPushButton *m_cancel;
    QPushButton *m_send;
    BusyButton *m_sendBusy;
    // Where the outcome is told: the page below the dialog.
    QPointer<QWidget> m_page;
};

} // namespace hl
