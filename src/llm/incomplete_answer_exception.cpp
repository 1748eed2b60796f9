/*
 * Composes a readable message from the reason for the break-off and keeps the reason, the
 * provider's own word for it and the partial text for callers to inspect.
 */
#include "llm/incomplete_answer_exception.h"

namespace hl::llm {

namespace {

QString messageFor(const QString &providerName, IncompleteAnswerException::Reason reason,
                   const QString &providerReason)
{
    switch (reason) {
    case IncompleteAnswerException::Reason::OutputLimit:
        return QStringLiteral("%1 cut the answer off at the model's output limit (%2)")
            .arg(providerName, providerReason);
    case IncompleteAnswerException::Reason::Stopped:
        return QStringLiteral("%1 stopped the answer before its end (%2)").arg(providerName, providerReason);
    // StreamEnded leaves the switch for the shared return below, which also covers a value outside
    // the enum and needs no provider reason.
    case IncompleteAnswerException::Reason::StreamEnded:
        break;
    }
    return QStringLiteral("%1's answer stream ended before the answer was complete").arg(providerName);
}

} // namespace

// The base class is initialised before the members, so messageFor() reads `providerReason` before
// it is moved from.
IncompleteAnswerException::IncompleteAnswerException(const QString &providerName, Reason reason,
                                                     QString providerReason, QString partialText)
    : LlmException(messageFor(providerName, reason, providerReason))
    , m_reason(reason)
    , m_providerReason(std::move(providerReason))
    , m_partialText(std::move(partialText))
{
}

} // namespace hl::llm
