#pragma once

#include "features/ai/models/ranking_note.h"
#include "features/ai/services/multi_query_result.h"
#include "llm/memory/conversation_buffer_memory.h"
#include "llm/messages/chat_message.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hl {

// The fixed prompts of note- and space-grounded answers, worded per model family, and the parsers of
// the model's structured replies. The builders only build message lists; sending them is the
// caller's work.
class ChatInitializationService
{
public:
    // A new, empty memory whose history is a list of chat messages under "history".
    static llm::ConversationBufferMemory initializeMemory();

    // A system message asking for 2-5 keywords as JSON, then the question; the same for every model.
    static QList<llm::ChatMessage> getKeywordExtractionMessages(const QString &question,
                                                                const QString &displayName);
    // The list under "keywords" of the first {…} of the answer; never throws (see the source for the
    // fall-backs).
    static QStringList parseKeywords(const QString &answer);

    // Asks for one "noteId,score,explanation" line per note.
    static QList<llm::ChatMessage>
    getRankingMessages(const QString &question, const QList<RankingNote> &notes, const QString &displayName);

    static QList<llm::ChatMessage> getResponseGenerationMessages(const QString &question,
                                                                 const QString &context,
                                                                 const QString &displayName);

    // A system message asking for a JSON decomposition, then the question.
    static QList<llm::ChatMessage> getMultiQueryDecompositionMessages(const QString &question,
                                                                      const QString &displayName);
    // Never throws: an answer it cannot read becomes its own single query.
    static MultiQueryResult parseMultiQueryResult(const QString &answer);
};

} // namespace hl
