#pragma once

#include <QString>

namespace hl {

// The system prompts of the chat page's space-grounded and web-grounded answers, word for word as the
// models were tuned on them.
class AnswerPrompts
{
public:
    AnswerPrompts() = delete;

    static QString spaceSystemPrompt(const QString &question, const QString &searchStrategy,
                                     const QString &searchAnalysis, const QString &searchResults);
    static QString generalSystemPrompt(const QString &webText);

    static QString spaceClosingRules();
    static QString generalClosingRules();
};

} // namespace hl
