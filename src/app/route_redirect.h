#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// What one router's redirect knows, fixed when the router is made.
struct RedirectInputs
{
    bool isLoggedIn = false;
    std::optional<QString> pendingUrl;
};

// The pages a signed-out user may see.
const QStringList &publicLocations();

// Where to go instead of `path`, or nothing to stay. A pending reset link wins over everything; then
// signed-out users are kept on the public pages and signed-in users off them.
std::optional<QString> redirectLocation(const RedirectInputs &inputs, const QString &path);

} // namespace hl
