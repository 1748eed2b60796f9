/*
 * Stores the options that the accessors and derived adapters read later.
 */
#include "llm/chat_model.h"

namespace hl::llm {

ChatModel::ChatModel(ChatModelOptions options) : m_options(std::move(options))
{
}

ChatModel::~ChatModel() = default;

} // namespace hl::llm
