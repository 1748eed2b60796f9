/*
 * Maps each auth event to a fixed, untranslated name.
 */
#include "backend/auth/auth_change_event.h"

namespace hl::backend {

QString authChangeEventName(AuthChangeEvent event)
{
    // The switch has no default, so compilers can warn when a new enumerator lacks a case.
    switch (event) {
    case AuthChangeEvent::InitialSession:
        return QStringLiteral("initialSession");
    case AuthChangeEvent::SignedIn:
        return QStringLiteral("signedIn");
    case AuthChangeEvent::SignedOut:
        return QStringLiteral("signedOut");
    case AuthChangeEvent::TokenRefreshed:
        return QStringLiteral("tokenRefreshed");
    case AuthChangeEvent::UserUpdated:
        return QStringLiteral("userUpdated");
    case AuthChangeEvent::PasswordRecovery:
        return QStringLiteral("passwordRecovery");
    }
    // Reached only by a value outside the listed enumerators, which gives a null string.
    return {};
}

} // namespace hl::backend
