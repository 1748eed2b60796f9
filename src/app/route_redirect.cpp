/*
 * Decides where a router goes instead of a requested path, from the sign-in state and pending link
 * it is given. The checks run in order and the first match wins.
 */
#include "app/route_redirect.h"

#include "base/log/console.h"

namespace hl {

const QStringList &publicLocations()
{
    static const QStringList locations{QStringLiteral("/login"), QStringLiteral("/signup"),
                                       QStringLiteral("/reset-password")};
    return locations;
}

std::optional<QString> redirectLocation(const RedirectInputs &inputs, const QString &path)
{
    const QString resetPassword = QStringLiteral("/reset-password");
    if (inputs.pendingUrl && inputs.pendingUrl->contains(QStringLiteral("reset-password"))) {
        printLine(QStringLiteral("Redirecting to reset password screen due to URL: ") + *inputs.pendingUrl);
        return resetPassword;
    }
    const bool isPublic = publicLocations().contains(path);
    if (!inputs.isLoggedIn && !isPublic)
        return QStringLiteral("/login");
    // Signed in, "/login" leads to "/command". "/reset-password" does too, unless some link is
    // pending.
    if (inputs.isLoggedIn && isPublic && !(path == resetPassword && inputs.pendingUrl))
        return QStringLiteral("/command");
    return std::nullopt;
}

} // namespace hl
