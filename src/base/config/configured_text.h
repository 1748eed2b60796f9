#pragma once

#include <QString>

namespace hl {

// A text setting as configured: the environment variable (in the process environment, then the app's
// `.env`), then the QSettings key; the first of them that is set and not blank wins, trimmed. Empty
// when none is.
QString configuredText(const QString &variable, const QString &settingsKey);

} // namespace hl
