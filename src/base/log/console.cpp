/*
 * Sends a line to Qt's logging under the given category, at info or warning level, skipping the
 * work when that level is off.
 */
#include "base/log/console.h"

namespace hl {

void printLine(const QLoggingCategory &area, const QString &line)
{
    if (area.isInfoEnabled())
        QMessageLogger().info(area).noquote().nospace() << line;
}

void printWarning(const QLoggingCategory &area, const QString &line)
{
    if (area.isWarningEnabled())
        QMessageLogger().warning(area).noquote().nospace() << line;
}

} // namespace hl
