#pragma once

#include <QDateTime>

#include <chrono>

namespace hl::backend::refresh_schedule {

// How long before expiry a session is refreshed: a minute, or half the token's lifetime when that
// is shorter, so a short-lived token is not refreshed in a loop.
std::chrono::seconds marginFor(qint64 lifetimeSeconds);
// How long to wait from now until the session should be refreshed; zero when that is due already.
std::chrono::milliseconds delayUntilRefresh(const QDateTime &expiresAt, qint64 lifetimeSeconds,
                                            const QDateTime &now);
// The pause before the next try after a refresh that got no answer: 200 ms doubling up to 30 s.
std::chrono::milliseconds retryDelay(int failedAttempts);

} // namespace hl::backend::refresh_schedule
