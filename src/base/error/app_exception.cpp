/*
 * Keeps the message as text and as UTF-8 bytes, so the pointer from what() stays valid while the
 * exception lives.
 */
#include "base/error/app_exception.h"

namespace hl {

AppException::AppException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

const char *AppException::what() const noexcept
{
    return m_utf8.constData();
}

} // namespace hl
