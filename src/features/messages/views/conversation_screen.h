#pragma once

#include <QString>
#include <QWidget>

namespace hl {

class ProviderContainer;

// One direct-message conversation, the only page of the secondary window. Until the conversation
// itself is built it shows the partner's name as its title and the ids it was given. It reads its
// providers from `providers`, the scope of the window it is made in.
class ConversationScreen : public QWidget
{
    Q_OBJECT
public:
    ConversationScreen(ProviderContainer &providers, QString userName, QString chatRoomId,
                       QString currentUserId, QString partnerId, QWidget *parent = nullptr);

    const QString &userName() const { return m_userName; }
    const QString &chatRoomId() const { return m_chatRoomId; }
    const QString &currentUserId() const { return m_currentUserId; }
    const QString &partnerId() const { return m_partnerId; }
    ProviderContainer &providers() const { return m_providers; }

private:
    ProviderContainer &m_providers;
    QString m_userName;
    QString m_chatRoomId;
    QString m_currentUserId;
    QString m_partnerId;
};

} // namespace hl
