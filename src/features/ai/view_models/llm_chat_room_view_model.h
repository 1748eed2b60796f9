#pragma once

#include "base/state/async_notifier.h"
#include "base/state/provider.h"
#include "features/ai/models/llm_chat_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class CommandRepository;

// The signed-in user's AI chat rooms, newest first, and the operations on them. Rooms are not loaded
// until asked. Writes pass backend failures on and leave the state as it was; each successful write
// reloads the rooms of the user signed in now, and fails after the write when nobody is.
class LlmChatRoomViewModel : public AsyncNotifier<QList<LlmChatModel>>
{
public:
    // Never throws: a failed fetch becomes the state's error.
    QCoro::Task<void> loadChatRooms(QString userId);
    // Gives the new room's id, after the list of `userId` was reloaded.
    QCoro::Task<QString> createChatRoom(QString userId, QString title);
    QCoro::Task<void> updateChatRoomTitle(QString chatId, QString title);
    QCoro::Task<void> updateChatRoomSaveStatus(QString chatId, bool isSave);
    QCoro::Task<void> deleteChatRoom(QString chatId);

protected:
    QCoro::Task<QList<LlmChatModel>> build() override;

private:
    // The repository taken at build; read again if that build failed, so its error is what throws.
    std::shared_ptr<CommandRepository> repository();
    QCoro::Task<void> reloadSignedInUser();

    std::shared_ptr<CommandRepository> m_repository;
};

// The AI chat rooms of the signed-in user; kept for the life of the container.
extern const NotifierProvider<LlmChatRoomViewModel> llmChatRoomProvider;

} // namespace hl
