#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace hl {

// The address an outside service is reached at, as configured: the environment variable (in the
// process environment, then the app's `.env`), then the QSettings key. Only http(s) addresses with a
// host count; anything else is skipped rather than sending keys or documents somewhere odd. None when
// nothing usable is configured, so the caller falls back to its own default.
std::optional<QUrl> configuredWebAddress(const QString &variable, const QString &settingsKey);

} // namespace hl
