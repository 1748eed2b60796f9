/*
 * Recognises pip commands in a cell's code and picks out the package by comparing text, without
 * running anything.
 */
#include "features/automation/models/code_cell.h"

#include <QStringList>

namespace hl {

bool CodeCell::isPipCommand(const QString &code)
{
    const QString trimmed = code.trimmed();
    return trimmed.startsWith(QStringLiteral("!pip")) || trimmed.startsWith(QStringLiteral("pip"));
}

std::optional<QString> CodeCell::extractPackageName(const QString &code)
{
    const QStringList pieces = code.split(u' ');
    if (pieces.size() < 3)
        return std::nullopt;
    if (pieces[0] != QStringLiteral("pip") && pieces[0] != QStringLiteral("!pip"))
        return std::nullopt;
    if (pieces[1] != QStringLiteral("install"))
        return std::nullopt;
    // Only the first name is returned: "pip install numpy pandas" splits into four pieces and
    // gives "numpy".
    return pieces[2];
}

} // namespace hl
