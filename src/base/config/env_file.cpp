/*
 * Reads a whole file into memory and passes its text to parseEnv(); a failure to open or read
 * becomes an EnvFileError with path and reason.
 */
#include "base/config/env_file.h"

#include "base/config/env_file_error.h"
#include "base/config/env_parser.h"

#include <QFile>

namespace hl {

EnvMap loadEnvFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = file.exists() ? file.errorString() : QStringLiteral("the file does not exist");
        throw EnvFileError(QStringLiteral("Cannot read the environment file %1: %2").arg(path, reason));
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so without this check a half-read file
    // would pass as a shorter one.
    if (file.error() != QFileDevice::NoError)
        throw EnvFileError(
            QStringLiteral("Cannot read the environment file %1: %2").arg(path, file.errorString()));
    return parseEnv(QString::fromUtf8(bytes));
}

} // namespace hl
