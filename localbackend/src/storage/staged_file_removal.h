#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace hl::localbackend {

// Removes object files in step with their rows: set() moves each file aside before the commit,
// finish() deletes them once the database committed; destroyed before finish() it moves them back.
class StagedFileRemoval
{
public:
    StagedFileRemoval() = default;
    StagedFileRemoval(const StagedFileRemoval &) = delete;
    StagedFileRemoval &operator=(const StagedFileRemoval &) = delete;
    ~StagedFileRemoval();

    // A missing file is not an error: its row alone goes.
    void setAside(const QString &path);
    void finish();

private:
    QList<QPair<QString, QString>> m_moved; // original, aside
    bool m_finished = false;
};

} // namespace hl::localbackend
