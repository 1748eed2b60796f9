#pragma once

#include "base/state/provider.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"

namespace hl {

// The AI chat rooms of the signed-in user; kept for the life of the process.
extern const NotifierProvider<LlmChatRoomViewModel> llmChatRoomProvider;
// Message saving and loading of the chat screens; kept for the life of the process.
extern const NotifierProvider<LlmChatMeesageViewModel> llmChatMessagesProvider;

} // namespace hl
