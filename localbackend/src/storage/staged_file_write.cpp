/*
 * Writes bytes through a QSaveFile and swaps them in for the target, with a way back until
 * finish(). The calls go stage(), swapIn(), finish(); m_swapped and m_backup tell restore() how
 * far the swap got.
 */
#include "storage/staged_file_write.h"

#include "storage/storage_error.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <utility>

namespace hl::localbackend {

StagedFileWrite::StagedFileWrite(QString target) : m_target(std::move(target)), m_file(m_target)
{
}

StagedFileWrite::~StagedFileWrite()
{
    if (!m_finished)
        restore();
}

void StagedFileWrite::stage(const QByteArray &bytes)
{
    if (!m_file.open(QIODevice::WriteOnly) || m_file.write(bytes) != bytes.size())
        throw StorageError::internal(QStringLiteral("Could not write the object's bytes"));
}

void StagedFileWrite::swapIn()
{
    if (QFileInfo::exists(m_target)) {
        m_backup = m_target + QStringLiteral(".replaced-") + QUuid::createUuid().toString(QUuid::Id128);
        if (!QFile::rename(m_target, m_backup)) {
            // After a failed rename there is no backup file, so its name must not stay behind.
            m_backup.clear();
            throw StorageError::internal(QStringLiteral("Could not replace the object's bytes"));
        }
    }
    // Set before commit(), because the old file is already aside by now: if commit() fails,
    // restore() must still bring it back.
    m_swapped = true;
    if (!m_file.commit())
        throw StorageError::internal(QStringLiteral("Could not store the object's bytes"));
}

void StagedFileWrite::finish()
{
    if (!m_backup.isEmpty())
        QFile::remove(m_backup);
    m_finished = true;
}

void StagedFileWrite::restore()
{
    // An uncommitted QSaveFile drops its temporary file by itself.
    if (!m_swapped)
        return;
    // The new file has to go first, as QFile::rename does not overwrite.
    QFile::remove(m_target);
    if (!m_backup.isEmpty())
        QFile::rename(m_backup, m_target);
}

} // namespace hl::localbackend
