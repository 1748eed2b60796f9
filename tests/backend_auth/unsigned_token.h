#pragma once

#include <QString>
#include <QtGlobal>

// An access token that only the client reads: its payload carries the expiry `exp` (seconds since the
// epoch), the signature is a stand-in, so no server would take it.
QString unsignedTokenExpiringAt(qint64 exp);
