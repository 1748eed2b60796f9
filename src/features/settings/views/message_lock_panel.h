#pragma once

#include "base/state/subscription.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace hl {

class MessageLockSettings;
class ProviderContainer;

// The content of "메시지 보안설정": the lock switch, and either the current PIN to confirm or the new
// PIN twice with "Save". Nothing is written until "Save".
class MessageLockPanel : public QWidget
{
    Q_OBJECT
public:
    MessageLockPanel(ProviderContainer &providers, QString userId, QWidget *parent = nullptr);

    QCheckBox *lockSwitch() const { return m_switch; }
    QLineEdit *currentPin() const { return m_current; }
    QLineEdit *newPin() const { return m_new; }
    QLineEdit *confirmation() const { return m_confirmation; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *saveButton() const { return m_save; }

private:
    void takeProfileOnce();
    void render();
    void verify();
    void save();

    ProviderContainer &m_providers;
    QString m_userId;
    MessageLockSettings *m_settings;
    QCheckBox *m_switch;
    QLineEdit *m_current;
    QPushButton *m_verify;
    QLineEdit *m_new;
    QLineEdit *m_confirmation;
    QPushButton *m_save;
    Subscription m_profile;
};

} // namespace hl
