#pragma once

#include <QString>

namespace hl::localbackend {

// An unguessable URL-safe token of `bytes` random bytes (refresh tokens, recovery links, codes).
QString randomToken(int bytes);
// What the database keeps of a one-time token: its SHA-256 in hex, so a leaked table opens nothing.
QString tokenDigest(const QString &token);

} // namespace hl::localbackend
