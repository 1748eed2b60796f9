#pragma once

#include "base/state/subscription.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QStackedLayout;

namespace hl {

class ConversationPane;
class MessageLockOverlay;
class ProviderContainer;

// One direct-message conversation, the only page of the secondary window. It is the signed-in user's
// conversation, whatever user id the window was launched with. While the user's message lock is on and
// the PIN has not been entered since the window last lost focus, it shows the lock instead of the
// messages, and builds no message list. The lock is read again whenever the window gains or loses
// focus, so a PIN set in the main window meanwhile counts.
class ConversationScreen : public QWidget
{
    Q_OBJECT
public:
    static const QString profileErrorText;
    static const QString pinCheckFailedLead;

    ConversationScreen(ProviderContainer &providers, QString userName, QString chatRoomId,
                       QString currentUserId, QString partnerId, QWidget *parent = nullptr);
    ~ConversationScreen() override;

    const QString &userName() const { return m_userName; }
    const QString &chatRoomId() const { return m_chatRoomId; }
    // As launched. Never used to decide anything: the session says who the user is.
    const QString &currentUserId() const { return m_launchUserId; }
    const QString &partnerId() const { return m_partnerId; }
    ProviderContainer &providers() const { return m_providers; }

    // The signed-in user the page shows, empty while none is known.
    const QString &viewerId() const { return m_viewerId; }
    bool isLocked() const { return m_locked; }
    // The open conversation, none while locked or loading.
    ConversationPane *pane() const { return m_pane; }
    MessageLockOverlay *lockOverlay() const { return m_lock; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void followUser(const QString &userId);
    void openPane();
    void closePane();
    // Asks the profile again whether the message lock is on.
    void reloadLock();
    QCoro::Task<void> checkPassword(QString pin);

    ProviderContainer &m_providers;
    QString m_userName;
    QString m_chatRoomId;
    QString m_launchUserId;
    QString m_partnerId;
    QString m_viewerId;
    bool m_locked = false;
    bool m_passed = false;

    QLabel *m_partnerEmail;
    QStackedLayout *m_body;
    QWidget *m_loading;
    QLabel *m_error;
    MessageLockOverlay *m_lock;
    QWidget *m_open;
    ConversationPane *m_pane = nullptr;
    QObject *m_watchedWindow = nullptr;

    Subscription m_auth;
    Subscription m_profile;
    Subscription m_partner;
};

} // namespace hl
