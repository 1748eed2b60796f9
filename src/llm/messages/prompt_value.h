#pragma once

#include "llm/messages/chat_message.h"

#include <QList>
#include <QString>

#include <initializer_list>

namespace hl::llm {

// What a chat model is asked: an ordered list of messages. A message list converts to it, so
// `model.stream(messages)` reads as the callers think of it.
class PromptValue
{
public:
    PromptValue() = default;
    PromptValue(QList<ChatMessage> messages);
    PromptValue(std::initializer_list<ChatMessage> messages);

    QList<ChatMessage> toChatMessages() const { return m_messages; }
    // The transcript form of bufferString().
    QString toString() const;

private:
    QList<ChatMessage> m_messages;
};

} // namespace hl::llm
