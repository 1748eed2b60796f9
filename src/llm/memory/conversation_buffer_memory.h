#pragma once

#include "llm/messages/chat_message.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace hl::llm {

// The whole conversation so far, kept as messages and handed back unabridged as the model's history.
//
//     ConversationBufferMemory memory({.returnMessages = true});
//     memory.saveContext({{"input", question}}, {{"output", answer}});
//     const auto history = memory.loadMemoryVariables().value("history").value<QList<ChatMessage>>();
class ConversationBufferMemory
{
public:
    struct Options
    {
        QString memoryKey = QStringLiteral("history");
        // True: the history is a QList<ChatMessage>; false: one transcript text (bufferString()).
        bool returnMessages = false;
        // Which entry of saveContext()'s maps holds the text; empty: the map's only entry.
        QString inputKey;
        QString outputKey;
        QString humanPrefix = QStringLiteral("Human");
        QString aiPrefix = QStringLiteral("AI");
    };

    ConversationBufferMemory();
    explicit ConversationBufferMemory(Options options);

    QStringList memoryKeys() const { return {m_options.memoryKey}; }

    // {memoryKey: the history}, as a message list or a transcript text (see Options::returnMessages).
    QVariantMap loadMemoryVariables() const;

    // Appends the exchange: a human message with the input text, then an AI message with the output
    // text. Throws LlmException when a map has no entry to take or several to choose from.
    void saveContext(const QVariantMap &inputValues, const QVariantMap &outputValues);

    void clear();

    QList<ChatMessage> messages() const { return m_messages; }

private:
    Options m_options;
    QList<ChatMessage> m_messages;
};

} // namespace hl::llm
