#pragma once

#include "base/state/provider.h"
#include "features/ai/models/llm_chat_message_model.h"
#include "features/ai/models/llm_chat_model.h"

#include <QList>
#include <QString>

#include <memory>

#include <QCoroTask>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// Every query on the AI chat rooms (`llm_chats`) and their messages (`llm_chat_messages`). Backend
// errors reach the caller unchanged.
class CommandRepository
{
public:
    explicit CommandRepository(backend::SupabaseClient &client);

    // The user's rooms, newest first.
    QCoro::Task<QList<LlmChatModel>> fetchChatRooms(QString userId) const;
    // Inserts an unstarred room stamped now; gives the id the backend assigned.
    QCoro::Task<QString> createChatRoom(QString userId, QString title) const;
    QCoro::Task<void> updateChatRoomTitle(QString chatId, QString title) const;
    QCoro::Task<void> updateChatRoomSaveStatus(QString chatId, bool isSave) const;
    // Removes the room and its messages together: the messages go with the room row in the same
    // statement, so a failure leaves both as they were.
    QCoro::Task<void> deleteChatRoom(QString chatId) const;

    QCoro::Task<void> saveMessage(LlmChatMessageModel message) const;
    // The room's messages written by that user, oldest first.
    QCoro::Task<QList<LlmChatMessageModel>> fetchMessages(QString chatId, QString userId) const;

private:
    backend::SupabaseClient *m_client;
};

// The one CommandRepository, over the container's backend client.
extern const Provider<std::shared_ptr<CommandRepository>> commandRepoProvider;

} // namespace hl
