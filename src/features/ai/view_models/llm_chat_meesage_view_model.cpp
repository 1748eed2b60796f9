/*
 * Carries message saves and loads from the screens to the command repository, which each call
 * takes from build() or, if that left none, from the container.
 */
#include "features/ai/view_models/llm_chat_meesage_view_model.h"

#include "features/ai/repo/command_repository.h"

namespace hl {

QCoro::Task<QList<LlmChatMessageModel>> LlmChatMeesageViewModel::build()
{
    m_repository = ref().read(commandRepoProvider);
    co_return QList<LlmChatMessageModel>();
}

QCoro::Task<void> LlmChatMeesageViewModel::addMessage(LlmChatMessageModel message)
{
    // The guard sits in the coroutine frame, so it also covers the time the call is suspended at
    // co_await.
    const auto guard = keepAlive();
    const std::shared_ptr<CommandRepository> repository = this->repository();
    co_await repository->saveMessage(std::move(message));
}

QCoro::Task<QList<LlmChatMessageModel>> LlmChatMeesageViewModel::loadMessages(QString chatId, QString userId)
{
    const auto guard = keepAlive();
    const std::shared_ptr<CommandRepository> repository = this->repository();
    co_return co_await repository->fetchMessages(std::move(chatId), std::move(userId));
}

std::shared_ptr<CommandRepository> LlmChatMeesageViewModel::repository()
{
    // Still null when the read in build() threw or has not run yet.
    if (!m_repository)
        m_repository = ref().read(commandRepoProvider);
    return m_repository;
}

const NotifierProvider<LlmChatMeesageViewModel> llmChatMessagesProvider;

} // namespace hl
