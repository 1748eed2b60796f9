#pragma once

#include <QNetworkProxy>
#include <QString>

#include <optional>

namespace hl::web {

// An HTTP proxy written as "user:password@host:port" (an "http://" in front is allowed; the
// credentials are optional). Nothing when the text names no host and port. The password may hold
// "@" and ":"; only the last "@" separates it from the host.
std::optional<QNetworkProxy> parseProxyAddress(const QString &address);

} // namespace hl::web
