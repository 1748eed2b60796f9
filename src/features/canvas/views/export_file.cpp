#include "features/canvas/views/export_file.h"

#include "base/error/app_exception.h"

#include <QDir>
#include <QSaveFile>

namespace hl::export_file {

QString safeName(const QString &requested)
{
    QString name = requested;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).trimmed();
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("excalidraw-file");
    return name;
}

QString write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(safeName(name));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppException(QStringLiteral("FileSystemException: ") + file.errorString() +
                           QStringLiteral(", path = '") + path + QStringLiteral("'"));
    return path;
}

} // namespace hl::export_file
