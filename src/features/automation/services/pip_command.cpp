/*
 * Decides what a pip cell may install and words what went wrong. readPipCell takes the package
 * from CodeCell, checks the cell's words with isAcceptedPackageSpec, and fills either `package` or
 * `refusal`. pipFailureText works apart from it, on pip's error output.
 */
#include "features/automation/services/pip_command.h"

#include "features/automation/models/code_cell.h"

#include <QRegularExpression>
#include <QStringList>

namespace hl {

bool isAcceptedPackageSpec(const QString &spec)
{
    // A distribution name, optionally pinned to one version; the name must start and end with a
    // letter or digit, so nothing can begin with "-" or carry ":", "/" or "@".
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9._-]*[A-Za-z0-9])?(?:==[A-Za-z0-9][A-Za-z0-9.+!_-]*)?\\z"));
    // \z, unlike $, does not match before a final newline, so "numpy\n" fails here; readPipCell
    // trims each word first.
    return pattern.match(spec).hasMatch();
}

QString refusedPipCommandText()
{
    return QStringLiteral(
        "Refused pip command: only \"pip install NAME\" or \"pip install NAME==VERSION\" is "
        "accepted (no options, URLs or paths)");
}

PipCellRequest readPipCell(const QString &code)
{
    const std::optional<QString> package = CodeCell::extractPackageName(code);
    if (!package)
        return {{}, QStringLiteral("Invalid pip command format")};
    // Skips the first two words, "pip" and "install". A double space after them leaves an empty
    // word, which the loop passes over.
    const QStringList words = code.split(u' ').mid(2);
    for (const QString &word : words) {
        const QString spec = word.trimmed();
        if (!spec.isEmpty() && !isAcceptedPackageSpec(spec))
            return {{}, refusedPipCommandText()};
    }
    if (package->trimmed().isEmpty())
        return {{}, QStringLiteral("Invalid pip command format")};
    return {package->trimmed(), {}};
}

QString pipFailureText(const QString &standardError)
{
    QStringList reasons;
    QStringList rest;
    for (const QString &line : standardError.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("ERROR:")))
            reasons.append(line);
        else
            rest.append(line);
    }
    // With one list empty, the join is just the other, without a blank line. Otherwise "WARNING:
    // a", "ERROR: b" becomes "ERROR: b", a blank line, "WARNING: a".
    if (reasons.isEmpty() || rest.isEmpty())
        return (reasons + rest).join(u'\n');
    return reasons.join(u'\n') + QStringLiteral("\n\n") + rest.join(u'\n');
}

} // namespace hl
