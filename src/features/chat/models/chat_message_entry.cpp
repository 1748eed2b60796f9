/*
 * Builds the two kinds of entry: question() sets human, even for empty text, while answer() leaves
 * it unset, which is what isQuestion() tests.
 */
#include "features/chat/models/chat_message_entry.h"

namespace hl {

ChatMessageEntry ChatMessageEntry::question(QString text)
{
    ChatMessageEntry entry;
    entry.human = std::move(text);
    return entry;
}

ChatMessageEntry ChatMessageEntry::answer(QString text)
{
    ChatMessageEntry entry;
    entry.ai = std::move(text);
    return entry;
}

} // namespace hl
