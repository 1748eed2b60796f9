#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace hl::localbackend {

// Where object bytes live: `<data-dir>/objects/<object id>`, named by the id the database gave the
// object row. Object names live only in storage.objects, so no name can block, shadow or reach
// another object's bytes, whatever it holds.
class ObjectFiles
{
public:
    explicit ObjectFiles(const QString &dataDir);

    const QString &root() const { return m_root; }
    // The file of an object; creates the folder when `createFolder` is set. Throws StorageError for
    // anything but an object id.
    QString filePath(const QString &objectId, bool createFolder = false) const;
    // The bytes, or nothing when the file is missing.
    std::optional<QByteArray> read(const QString &objectId) const;

private:
    QString m_root;
};

} // namespace hl::localbackend
