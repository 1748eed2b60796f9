/*
 * Reads all three sources in order of precedence and returns the first with visible text, so a
 * blank variable does not hide a filled settings key.
 */
#include "base/config/configured_text.h"

#include "base/config/environment.h"

#include <QSettings>

namespace hl {

QString configuredText(const QString &variable, const QString &settingsKey)
{
    for (const QString &text :
         {qEnvironmentVariable(qPrintable(variable)), environment().value(variable).value_or(QString()),
          QSettings().value(settingsKey).toString()}) {
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    }
    return {};
}

} // namespace hl
