#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// The message-lock section of the settings page, without its widgets: the lock switch, whether the
// user may set or remove the PIN (after the stored PIN was confirmed, or while none is stored), and
// what each action tells the user. The PIN is a text of digits, kept as typed ("0123" stays "0123");
// the stored PIN is only ever checked by the backend, which limits wrong guesses.
class MessageLockSettings : public QObject
{
    Q_OBJECT
public:
    static const QString verifyFirstMessage;
    static const QString wrongPinMessage;
    static const QString verifiedMessage;
    static const QString mismatchMessage;
    static const QString emptyPinMessage;
    static const QString notDigitsMessage;
    static const QString savedMessage;
    // Followed by the failure's text.
    static const QString verifyFailedLead;
    static const QString saveFailedLead;

    // What an action tells the user (nothing when `message` is empty), and whether it is a refusal or
    // a failure rather than a success.
    struct Outcome
    {
        QString message;
        bool failed = false;
    };

    explicit MessageLockSettings(ProviderContainer &providers, QObject *parent = nullptr);

    // Starts from the profile's lock flag, once: a stored lock must be confirmed before it changes.
    void initialize(bool hasMessageLock);

    bool lockSwitch() const { return m_lockSwitch; }
    bool editPermission() const { return m_editPermission; }

    Outcome toggleMessageLock(bool on);
    // Confirms the stored PIN (trimmed), which the next save hands to the backend.
    QCoro::Task<Outcome> verifyExistingPassword(QString currentPin);
    // Stores the new PIN (trimmed) with the switch on, or removes the lock with it off.
    QCoro::Task<Outcome> saveMessageLockPassword(QString newPin, QString confirmation);

Q_SIGNALS:
    void changed();

private:
    void setState(bool lockSwitch, bool editPermission);

    ProviderContainer &m_providers;
    bool m_lockSwitch = false;
    bool m_editPermission = false;
    // The stored PIN as the user confirmed it; empty while none was confirmed.
    QString m_confirmedPin;
};

} // namespace hl
