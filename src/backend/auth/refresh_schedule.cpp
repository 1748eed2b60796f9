/*
 * Computes, without keeping any state, when a session is due for renewal and how long to pause
 * after failures.
 */
#include "backend/auth/refresh_schedule.h"

#include <algorithm>

namespace hl::backend::refresh_schedule {

namespace {

constexpr std::chrono::seconds defaultMargin{60};
constexpr std::chrono::milliseconds firstRetry{200};
constexpr std::chrono::milliseconds longestRetry{30000};

} // namespace

std::chrono::seconds marginFor(qint64 lifetimeSeconds)
{
    if (lifetimeSeconds <= 0)
        return defaultMargin;
    // A 3600 s token gets the full 60 s, a 40 s token gets 20 s.
    return std::min(defaultMargin, std::chrono::seconds(lifetimeSeconds / 2));
}

std::chrono::milliseconds delayUntilRefresh(const QDateTime &expiresAt, qint64 lifetimeSeconds,
                                            const QDateTime &now)
{
    const QDateTime due = expiresAt.addSecs(-marginFor(lifetimeSeconds).count());
    // A due time already past gives a negative difference, which becomes 0.
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(due)));
}

std::chrono::milliseconds retryDelay(int failedAttempts)
{
    // The clamp keeps the shift in range. 0 failures give 200 ms, 7 give 25.6 s, and 8 would give
    // 51.2 s, so the 30 s limit applies.
    const int doublings = std::clamp(failedAttempts, 0, 16);
    return std::min<std::chrono::milliseconds>(longestRetry, firstRetry * (qint64(1) << doublings));
}

} // namespace hl::backend::refresh_schedule
