/*
 * Maps object ids to files in one flat folder under the data directory and reads their bytes. Both
 * reading and path building go through the same id check.
 */
#include "storage/object_files.h"

#include "storage/storage_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace hl::localbackend {

ObjectFiles::ObjectFiles(const QString &dataDir) : m_root(QDir(dataDir).filePath(QStringLiteral("objects")))
{
}

QString ObjectFiles::filePath(const QString &objectId, bool createFolder) const
{
    const QUuid id = QUuid::fromString(objectId);
    if (id.isNull())
        throw StorageError::internal(QStringLiteral("Not an object id: %1").arg(objectId));
    if (createFolder && !QDir().mkpath(m_root))
        throw StorageError::internal(QStringLiteral("Could not create the objects folder"));
    // The file name is rebuilt from the parsed id, so upper case or braces in the input lead to
    // the same file and no separator from it reaches the path.
    return QDir(m_root).filePath(id.toString(QUuid::WithoutBraces));
}

std::optional<QByteArray> ObjectFiles::read(const QString &objectId) const
{
    QFile file(filePath(objectId));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace hl::localbackend
