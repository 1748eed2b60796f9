#pragma once

#include <QList>
#include <QString>

namespace hl::llm {

// One message of a conversation with a chat model: who speaks, and the plain text said.
class ChatMessage
{
public:
    enum class Role { System, Human, AI };

    ChatMessage() = default;
    ChatMessage(Role role, QString content);

    static ChatMessage system(QString content);
    static ChatMessage human(QString content);
    static ChatMessage ai(QString content);

    Role role() const { return m_role; }
    QString content() const { return m_content; }

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;

private:
    Role m_role = Role::Human;
    QString m_content;
};

// The messages as one transcript, "Human: hi\nAI: hello": each message on its own line behind its
// speaker's prefix ("System" for system messages).
QString bufferString(const QList<ChatMessage> &messages, const QString &humanPrefix = QStringLiteral("Human"),
                     const QString &aiPrefix = QStringLiteral("AI"));

} // namespace hl::llm
