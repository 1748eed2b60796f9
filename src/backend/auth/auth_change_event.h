#pragma once

#include <QString>

namespace hl::backend {

enum class AuthChangeEvent {
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery,
};

// The event's name as the console shows it ("passwordRecovery").
QString authChangeEventName(AuthChangeEvent event);

} // namespace hl::backend
