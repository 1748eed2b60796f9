#pragma once

#include "backend/auth/session.h"

#include <optional>

namespace hl::backend {

// What a sign-in or sign-up gives back: a session, or only the user when the account still has to
// confirm its address.
struct AuthResponse
{
    std::optional<Session> session;
    std::optional<User> user;
};

} // namespace hl::backend
