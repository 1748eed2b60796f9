/*
 * Builds auth failures and settles, once at construction, whether a retry makes sense.
 */
#include "backend/auth/auth_exception.h"

namespace hl::backend {

AuthException::AuthException(int status, QString code, QString message)
    : BackendException(status, std::move(code), std::move(message)), m_retryable(status >= 500)
{
}

// Status 0 is retryable here, but not through the constructor above, where it marks a check the
// client made itself.
AuthException::AuthException(const BackendException &failure)
    : BackendException(failure.status(), failure.code(), failure.message(), failure.details(), failure.hint())
    , m_retryable(failure.isNetworkFailure() || failure.status() >= 500)
{
}

AuthException AuthException::sessionMissing()
{
    return AuthException(0, QStringLiteral("session_missing"), QStringLiteral("Auth session missing!"));
}

} // namespace hl::backend
