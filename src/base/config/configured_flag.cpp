/*
 * Reads a yes/no setting from the first source that has it, and stops there even when its text
 * means no.
 */
#include "base/config/configured_flag.h"

#include "base/config/environment.h"

#include <QSettings>
#include <QStringList>

namespace hl {

namespace {

bool meansYes(const QString &text)
{
    static const QStringList yes{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"),
                                 QStringLiteral("on")};
    return yes.contains(text.trimmed().toLower());
}

} // namespace

bool configuredFlag(const QString &variable, const QString &settingsKey)
{
    // Asks whether the variable is set, not what it says: "0" here gives no even if the settings
    // key holds "true".
    if (qEnvironmentVariableIsSet(qPrintable(variable)))
        return meansYes(qEnvironmentVariable(qPrintable(variable)));
    if (const std::optional<QString> value = environment().value(variable))
        return meansYes(*value);
    return meansYes(QSettings().value(settingsKey).toString());
}

} // namespace hl
