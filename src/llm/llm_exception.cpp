/*
 * Hands the message to the base exception and keeps the provider's text, status and body
 * unchanged.
 */
#include "llm/llm_exception.h"

namespace hl::llm {

LlmException::LlmException(QString message, QString providerMessage, int status, QByteArray body)
    : AppException(std::move(message))
    , m_providerMessage(std::move(providerMessage))
    , m_status(status)
    , m_body(std::move(body))
{
}

} // namespace hl::llm
