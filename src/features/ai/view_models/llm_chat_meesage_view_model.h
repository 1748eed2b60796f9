#pragma once

#include "base/state/async_notifier.h"
#include "base/state/provider.h"
#include "features/ai/models/llm_chat_message_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class CommandRepository;

// Saves and loads the messages of a chat room for the screens. Its own state stays an empty list:
// it only forwards calls, and failures reach the caller.
class LlmChatMeesageViewModel : public AsyncNotifier<QList<LlmChatMessageModel>>
{
public:
    QCoro::Task<void> addMessage(LlmChatMessageModel message);
    // The room's messages written by that user, oldest first.
    QCoro::Task<QList<LlmChatMessageModel>> loadMessages(QString chatId, QString userId);

protected:
    QCoro::Task<QList<LlmChatMessageModel>> build() override;

private:
    // The repository taken at build; read again if that build failed, so its error is what throws.
    std::shared_ptr<CommandRepository> repository();
    std::shared_ptr<CommandRepository> m_repository;
};

// Message saving and loading of the chat screens; kept for the life of the container.
extern const NotifierProvider<LlmChatMeesageViewModel> llmChatMessagesProvider;

} // namespace hl
