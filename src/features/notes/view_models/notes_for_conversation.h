#pragma once

#include "features/ai/view_models/conversation_notes.h"

namespace hl {

class ProviderContainer;

// The notes of `providers` as a conversation of the note chat or the assistant asks for them.
ConversationNotes notesForConversation(ProviderContainer &providers);

} // namespace hl
