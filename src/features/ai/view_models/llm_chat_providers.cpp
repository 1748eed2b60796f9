/*
 * Defines the provider objects that give access to chat rooms and messages.
 */
#include "features/ai/view_models/llm_chat_providers.h"

namespace hl {

const NotifierProvider<LlmChatRoomViewModel> llmChatRoomProvider;
const NotifierProvider<LlmChatMeesageViewModel> llmChatMessagesProvider;

} // namespace hl
