#pragma once

#include "backend/auth/auth_change_event.h"
#include "backend/auth/session.h"

#include <QMetaType>

#include <optional>

namespace hl::backend {

// One auth-state event: what happened and the session after it (none once signed out).
struct AuthState
{
    AuthChangeEvent event = AuthChangeEvent::InitialSession;
    std::optional<Session> session;

    std::optional<User> user() const { return session ? std::optional<User>(session->user()) : std::nullopt; }
};

} // namespace hl::backend

Q_DECLARE_METATYPE(hl::backend::AuthState)
