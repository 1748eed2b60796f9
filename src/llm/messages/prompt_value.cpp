/*
 * Wraps a message list as a prompt and renders it as text with bufferString()'s default prefixes,
 * "Human" and "AI".
 */
#include "llm/messages/prompt_value.h"

namespace hl::llm {

PromptValue::PromptValue(QList<ChatMessage> messages) : m_messages(std::move(messages))
{
}

PromptValue::PromptValue(std::initializer_list<ChatMessage> messages) : m_messages(messages) {}

QString PromptValue::toString() const
{
    return bufferString(m_messages);
}

} // namespace hl::llm
