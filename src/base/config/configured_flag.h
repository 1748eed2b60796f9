#pragma once

#include <QString>

namespace hl {

// A yes/no setting as configured: the environment variable (in the process environment, then the
// app's `.env`), then the QSettings key; the first of them that is set decides. "1", "true", "yes" and
// "on" (in any case) mean yes; anything else, or nothing set, means no.
bool configuredFlag(const QString &variable, const QString &settingsKey);

} // namespace hl
