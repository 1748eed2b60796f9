#pragma once

#include "llm/llm_exception.h"

#include <QString>

namespace hl::llm {

// An answer the model did not finish: the provider cut it off at the output limit or stopped it for
// its content, or its stream ended without the provider's end marker. partialText() is the text that
// came (for a stream, the pieces already yielded); it must never be kept as if it were the whole
// answer.
class IncompleteAnswerException : public LlmException
{
public:
    enum class Reason {
        OutputLimit, // the model reached its output limit
        Stopped,     // the provider stopped the answer for its content (a filter, a refusal)
        StreamEnded, // the stream ended without the provider's end marker
    };

    IncompleteAnswerException(const QString &providerName, Reason reason, QString providerReason,
                              QString partialText);

    Reason reason() const { return m_reason; }
    // The provider's own name for the reason ("length", "max_tokens", "SAFETY"); empty for StreamEnded.
    QString providerReason() const { return m_providerReason; }
    QString partialText() const { return m_partialText; }

private:
    Reason m_reason;
    QString m_providerReason;
    QString m_partialText;
};

} // namespace hl::llm
