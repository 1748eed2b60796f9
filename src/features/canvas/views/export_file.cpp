/*
 * Reduces the name the page asked for to a bare file name, joins it to the chosen folder and has
 * the bytes saved off the calling thread; a failed save reaches the awaiting caller as an
 * AppException.
 */
#include "features/canvas/views/export_file.h"

#include "base/error/app_exception.h"
#include "base/io/file_work.h"

#include <QDir>

namespace hl::export_file {

QString safeName(const QString &requested)
{
    QString name = requested;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With both separators unified, "a/b\c.png" yields "c.png", while "a/" yields an empty name
    // and takes the fallback below.
    name = name.section(QLatin1Char('/'), -1).trimmed();
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("excalidraw-file");
    return name;
}

QCoro::Task<QString> write(QString folder, QString name, QByteArray bytes)
{
    // Kept in the coroutine frame, so it is still valid for the error text after the suspension.
    const QString path = QDir(folder).filePath(safeName(name));
    // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
    QCoro::Task<FileWorkResult> saving = saveFileOffThread(path, std::move(bytes));
    const FileWorkResult saved = co_await std::move(saving);
    if (!saved.ok())
        throw AppException(QStringLiteral("FileSystemException: ") + saved.errorString +
                           QStringLiteral(", path = '") + path + QStringLiteral("'"));
    co_return path;
}

} // namespace hl::export_file
