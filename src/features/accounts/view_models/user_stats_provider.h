#pragma once

#include "base/state/provider.h"
#include "features/accounts/models/user_stats.h"

#include <QString>

namespace hl {

// A user's counters, computed once and kept until invalidated (deleting a merge request does so).
extern const FutureProviderFamily<UserStats, QString> userStatsProvider;

} // namespace hl
