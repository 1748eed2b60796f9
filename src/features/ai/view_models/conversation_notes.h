#pragma once

#include "features/ai/models/chat_response_with_notes.h"
#include "features/ai/models/note_reference.h"
#include "llm/memory/conversation_buffer_memory.h"

#include <QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <functional>
#include <memory>

namespace hl {

// What a conversation asks of the user's notes, given by the notes feature to the panel that holds
// the conversation (notes builds on the AI pieces, so they cannot ask for the notes themselves).
struct ConversationNotes
{
    // An answer to the question grounded in the user's notes, step by step; the exchange goes into
    // `memory`.
    std::function<QCoro::AsyncGenerator<ChatResponseWithNotes>(
        QString question, QString userId, QString model,
        std::shared_ptr<llm::ConversationBufferMemory> memory)>
        answer;
    // A note a stored answer named; throws when it can no longer be read.
    std::function<QCoro::Task<NoteReference>(QString noteId)> reference;
};

} // namespace hl
