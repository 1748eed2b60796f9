#include "features/messages/views/conversation_screen.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hl {

ConversationScreen::ConversationScreen(ProviderContainer &providers, QString userName, QString chatRoomId,
                                       QString currentUserId, QString partnerId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userName(std::move(userName))
    , m_chatRoomId(std::move(chatRoomId))
    , m_currentUserId(std::move(currentUserId))
    , m_partnerId(std::move(partnerId))
{
    setObjectName(QStringLiteral("ConversationScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *appBar = new QLabel(m_userName, this);
    appBar->setObjectName(QStringLiteral("conversationTitle"));
    appBar->setProperty("appBar", true);
    appBar->setAttribute(Qt::WA_StyledBackground);
    appBar->setMargin(16);
    layout->addWidget(appBar);

    auto *details = new QFormLayout;
    details->setContentsMargins(16, 16, 16, 16);
    details->addRow(QStringLiteral("chatRoomId"), new QLabel(m_chatRoomId, this));
    details->addRow(QStringLiteral("currentUserId"), new QLabel(m_currentUserId, this));
    details->addRow(QStringLiteral("partnerId"), new QLabel(m_partnerId, this));
    layout->addLayout(details);
    layout->addStretch();
}

} // namespace hl
