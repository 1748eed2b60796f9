/*
 * Keeps the list of chat rooms as its state and passes the changes to it on to the command
 * repository. A write awaits the repository first and then goes through loadChatRooms, the one
 * method here that puts a fetched list or an error into the state. createChatRoom reloads for the
 * user id it was given, while the other writes ask the auth state who is signed in.
 */
#include "features/ai/view_models/llm_chat_room_view_model.h"

#include "base/error/app_exception.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/ai/repo/command_repository.h"

#include <exception>

namespace hl {

QCoro::Task<QList<LlmChatModel>> LlmChatRoomViewModel::build()
{
    m_repository = ref().read(commandRepoProvider);
    co_return QList<LlmChatModel>();
}

QCoro::Task<void> LlmChatRoomViewModel::loadChatRooms(QString userId)
{
    const auto guard = keepAlive();
    setLoading();
    try {
        // Taken inside the try, so a repository that cannot be read ends up as the state's error
        // just like a failed fetch.
        const std::shared_ptr<CommandRepository> repository = this->repository();
        setData(co_await repository->fetchChatRooms(std::move(userId)));
    } catch (...) {
        setError(std::current_exception());
    }
}

QCoro::Task<QString> LlmChatRoomViewModel::createChatRoom(QString userId, QString title)
{
    const auto guard = keepAlive();
    const std::shared_ptr<CommandRepository> repository = this->repository();
    // userId is copied here because the reload below still needs it; title is not used again and
    // can be moved.
    const QString chatId = co_await repository->createChatRoom(userId, std::move(title));
    // loadChatRooms keeps its failures in the state, so the new id is returned even when the
    // reload fails.
    co_await loadChatRooms(std::move(userId));
    co_return chatId;
}

QCoro::Task<void> LlmChatRoomViewModel::updateChatRoomTitle(QString chatId, QString title)
{
    const auto guard = keepAlive();
    const std::shared_ptr<CommandRepository> repository = this->repository();
    co_await repository->updateChatRoomTitle(std::move(chatId), std::move(title));
    co_await reloadSignedInUser();
}

QCoro::Task<void> LlmChatRoomViewModel::updateChatRoomSaveStatus(QString chatId, bool isSave)
{
    const auto guard = keepAlive();
    const std::shared_ptr<CommandRepository> repository = this->repository();
    co_await repository->updateChatRoomSaveStatus(std::move(chatId), isSave);
    co_await reloadSignedInUser();
}

QCoro::Task<void> LlmChatRoomViewModel::deleteChatRoom(QString chatId)
{
    const auto guard = keepAlive();
    const std::shared_ptr<CommandRepository> repository = this->repository();
    co_await repository->deleteChatRoom(std::move(chatId));
    co_await reloadSignedInUser();
}

QCoro::Task<void> LlmChatRoomViewModel::reloadSignedInUser()
{
    // Waits for the auth state to settle instead of taking its present value, which may still be
    // loading.
    const std::optional<backend::User> user = co_await ref().container().future(authStateProvider);
    if (!user)
        throw AppException(QStringLiteral("Nobody is signed in."));
    co_await loadChatRooms(user->id());
}

std::shared_ptr<CommandRepository> LlmChatRoomViewModel::repository()
{
    if (!m_repository)
        m_repository = ref().read(commandRepoProvider);
    return m_repository;
}

const NotifierProvider<LlmChatRoomViewModel> llmChatRoomProvider;

} // namespace hl
