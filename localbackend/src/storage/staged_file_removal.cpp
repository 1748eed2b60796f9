/*
 * Renames files aside, then deletes them in finish() or renames them back on destruction. A pair
 * enters m_moved only after its rename succeeded, so the destructor undoes just the moves that
 * took place.
 */
#include "storage/staged_file_removal.h"

#include "storage/storage_error.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace hl::localbackend {

StagedFileRemoval::~StagedFileRemoval()
{
    if (m_finished)
        return;
    for (const auto &[original, aside] : m_moved)
        QFile::rename(aside, original);
}

void StagedFileRemoval::setAside(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    // The random suffix keeps the name clear of earlier leftovers; QFile::rename refuses an
    // existing target.
    const QString aside = path + QStringLiteral(".removed-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::rename(path, aside))
        throw StorageError::internal(QStringLiteral("Could not remove the object's bytes"));
    m_moved.append({path, aside});
}

void StagedFileRemoval::finish()
{
    for (const auto &entry : m_moved)
        QFile::remove(entry.second);
    m_finished = true;
}

} // namespace hl::localbackend
