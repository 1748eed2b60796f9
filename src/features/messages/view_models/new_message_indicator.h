#pragma once

#include "base/state/provider.h"

#include <QString>

namespace hl {

// Whether the user has an unread direct message; released when nobody watches it.
extern const StreamProviderFamily<bool, QString> hasNewMessageStreamProvider;

} // namespace hl
