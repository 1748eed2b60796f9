/*
 * Edits a .env file in memory and swaps it in whole, so a failed write leaves the old file in
 * place.
 */
#include "core/env_file.h"

#include "base/error/app_exception.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace hl::localbackend {

void updateEnvFile(const QString &path, const QList<QPair<QString, QString>> &values)
{
    QStringList lines;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString text = QString::fromUtf8(existing.readAll());
        lines = text.split(QLatin1Char('\n'));
        // "A=1\n" splits into "A=1" and an empty piece; that piece goes, as the write below adds
        // the final newline back.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    for (const auto &value : values) {
        const QString prefix = value.first + QLatin1Char('=');
        // Drops duplicates and indented lines of the key too; the `=` in the prefix keeps A from
        // matching AB=1. The new line goes to the end.
        lines.removeIf([&](const QString &line) { return line.trimmed().startsWith(prefix); });
        lines.append(prefix + value.second);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw AppException(QStringLiteral("Cannot write %1").arg(path));
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        throw AppException(QStringLiteral("Cannot write %1").arg(path));
}

} // namespace hl::localbackend
