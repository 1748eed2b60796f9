#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace hl::localbackend {

// Writes an object's bytes so that they and its database row change together:
//   stage() writes a temporary file beside the target;
//   swapIn() puts it in place, keeping a replaced file aside (call it before the commit);
//   finish() drops the kept file once the database committed.
// Destroyed before finish(), it puts everything back: the temporary file goes, a swapped-in file is
// removed and the replaced one restored. Throws StorageError.
class StagedFileWrite
{
public:
    explicit StagedFileWrite(QString target);
    StagedFileWrite(const StagedFileWrite &) = delete;
    StagedFileWrite &operator=(const StagedFileWrite &) = delete;
    ~StagedFileWrite();

    void stage(const QByteArray &bytes);
    void swapIn();
    void finish();

private:
    void restore();

    QString m_target;
    QString m_backup;
    QSaveFile m_file;
    bool m_swapped = false;
    bool m_finished = false;
};

} // namespace hl::localbackend
