#pragma once

#include "backend/backend_exception.h"

namespace hl::backend {

// A failed auth call: GoTrue's error code ("invalid_credentials", "user_already_exists", …) and its
// message, which the sign-in and sign-up screens show as they are.
class AuthException : public BackendException
{
public:
    // A refusal by the server, or a check the client made itself (status 0 then).
    AuthException(int status, QString code, QString message);
    // Carries over a failed call; one that got no answer at all stays retryable.
    explicit AuthException(const BackendException &failure);

    // The call needs a signed-in session and there is none.
    static AuthException sessionMissing();

    // No answer, or a server fault: worth trying again, and never a reason to drop the session.
    bool isRetryable() const { return m_retryable; }

private:
    bool m_retryable;
};

} // namespace hl::backend
