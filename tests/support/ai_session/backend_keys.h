#pragma once

#include <QString>

namespace hl::test {

// The service keys the local backend's key functions hand out ("openai", "upstage", ...), written
// into its key file the way its admin command does; an empty value removes the key.
void setBackendKey(const QString &name, const QString &value);
void clearBackendKeys();

} // namespace hl::test
