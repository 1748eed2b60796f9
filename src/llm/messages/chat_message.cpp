/*
 * Builds messages with a fixed role through named factories, and flattens a message list into a
 * plain transcript by role prefix.
 */
#include "llm/messages/chat_message.h"

#include <QStringList>

namespace hl::llm {

ChatMessage::ChatMessage(Role role, QString content) : m_role(role), m_content(std::move(content))
{
}

ChatMessage ChatMessage::system(QString content)
{
    return ChatMessage(Role::System, std::move(content));
}

ChatMessage ChatMessage::human(QString content)
{
    return ChatMessage(Role::Human, std::move(content));
}

ChatMessage ChatMessage::ai(QString content)
{
    return ChatMessage(Role::AI, std::move(content));
}

QString bufferString(const QList<ChatMessage> &messages, const QString &humanPrefix, const QString &aiPrefix)
{
    QStringList lines;
    lines.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        // This stays empty for a role outside the enum, whose line would then begin with the
        // colon.
        QString prefix;
        switch (message.role()) {
        case ChatMessage::Role::System:
            prefix = QStringLiteral("System");
            break;
        case ChatMessage::Role::Human:
            prefix = humanPrefix;
            break;
        case ChatMessage::Role::AI:
            prefix = aiPrefix;
            break;
        }
        // The content is added as it is, so a message with line breaks spans several transcript
        // lines.
        lines.append(prefix + QStringLiteral(": ") + message.content());
    }
    // Newlines go only between messages: the text has no trailing one, and an empty list gives an
    // empty string.
    return lines.join(u'\n');
}

} // namespace hl::llm
