#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace hl::localbackend {

// Where object bytes live: `<data-dir>/storage/<bucket>/<name>`. Names are checked before they get
// here (checkedObjectName); the resolved folder is checked again against the bucket's folder, so a
// symbolic link cannot lead out either.
class ObjectFiles
{
public:
    explicit ObjectFiles(const QString &dataDir);

    const QString &root() const { return m_root; }
    // The file of an object; creates its folders when `createFolders` is set. Throws StorageError.
    QString filePath(const QString &bucket, const QString &name, bool createFolders = false) const;
    // The bytes, or nothing when the file is missing.
    std::optional<QByteArray> read(const QString &bucket, const QString &name) const;

private:
    QString m_root;
};

} // namespace hl::localbackend
