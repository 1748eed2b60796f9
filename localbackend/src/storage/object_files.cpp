#include "storage/object_files.h"

#include "storage/object_name.h"
#include "storage/storage_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hl::localbackend {

ObjectFiles::ObjectFiles(const QString &dataDir) : m_root(QDir(dataDir).filePath(QStringLiteral("storage")))
{
}

QString ObjectFiles::filePath(const QString &bucket, const QString &name, bool createFolders) const
{
    const QString bucketDir = QDir(m_root).filePath(checkedBucketId(bucket));
    const QString path = QDir(bucketDir).filePath(checkedObjectName(name));
    const QString folder = QFileInfo(path).absolutePath();
    if (createFolders && !QDir().mkpath(folder))
        throw StorageError::internal(QStringLiteral("Could not create the object's folder"));

    const QString canonicalBucket = QFileInfo(bucketDir).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (!canonicalFolder.isEmpty() && !canonicalBucket.isEmpty() && canonicalFolder != canonicalBucket &&
        !canonicalFolder.startsWith(canonicalBucket + u'/'))
        throw StorageError::invalidKey(name);
    return path;
}

std::optional<QByteArray> ObjectFiles::read(const QString &bucket, const QString &name) const
{
    QFile file(filePath(bucket, name));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace hl::localbackend
