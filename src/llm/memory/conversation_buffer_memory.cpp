/*
 * Records a conversation as alternating human and AI messages and gives it back under one
 * configurable key. saveContext() picks one text from each map through entryText() and appends the
 * pair; loadMemoryVariables() returns the list itself or renders it as a transcript on each call.
 * Nothing is trimmed, so the history grows until clear().
 */
#include "llm/memory/conversation_buffer_memory.h"

#include "llm/llm_exception.h"

#include <QVariant>

namespace hl::llm {

namespace {

// The text of the one entry meant: `key` when given, else the only entry that is not memory itself.
QString entryText(const QVariantMap &values, const QString &key, const QStringList &memoryKeys,
                  const char *what)
{
    if (!key.isEmpty()) {
        // A configured key must be present; there is no falling back to another entry.
        if (!values.contains(key))
            throw LlmException(
                QStringLiteral("The %1 values have no entry \"%2\"").arg(QLatin1String(what), key));
        return values.value(key).toString();
    }
    QStringList candidates;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The loaded history may be merged into the input map, so it is not counted. With memory
        // key "history", {"history", "input"} leaves just "input".
        if (!memoryKeys.contains(it.key()))
            candidates.append(it.key());
    }
    if (candidates.size() != 1)
        throw LlmException(
            QStringLiteral("Expected one %1 key, got %2").arg(QLatin1String(what)).arg(candidates.size()));
    return values.value(candidates.first()).toString();
}

} // namespace

ConversationBufferMemory::ConversationBufferMemory() = default;

ConversationBufferMemory::ConversationBufferMemory(Options options) : m_options(std::move(options))
{
}

QVariantMap ConversationBufferMemory::loadMemoryVariables() const
{
    if (m_options.returnMessages)
        return {{m_options.memoryKey, QVariant::fromValue(m_messages)}};
    return {{m_options.memoryKey, bufferString(m_messages, m_options.humanPrefix, m_options.aiPrefix)}};
}

void ConversationBufferMemory::saveContext(const QVariantMap &inputValues, const QVariantMap &outputValues)
{
    const QString input = entryText(inputValues, m_options.inputKey, memoryKeys(), "input");
    // No key is excluded for outputs, so a second entry, even one named like the memory key, makes
    // the choice ambiguous and throws.
    const QString output = entryText(outputValues, m_options.outputKey, {}, "output");
    // Both texts are extracted before the first append, so a throw leaves no question without its
    // answer in the history.
    m_messages.append(ChatMessage::human(input));
    m_messages.append(ChatMessage::ai(output));
}

void ConversationBufferMemory::clear()
{
    // Only the messages go; the configured keys and prefixes stay in force.
    m_messages.clear();
}

} // namespace hl::llm
