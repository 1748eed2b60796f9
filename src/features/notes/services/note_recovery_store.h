#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

// Copies of unsaved note documents in a folder of the user's data, one file per note, so that a
// crash or a killed program does not take typing with it. Nothing here touches the backend.
//
// A copy is written with a sync to the disk, which a slow or busy disk can hold for a long time, so
// keep() and remove() do their disk work on a worker of the store's own, one after another in the
// order they were asked: a later copy is never overwritten by an earlier one, nor a removal undone.
// Copies of the store share that worker; the last of them to go waits for the work it was given.
class NoteRecoveryStore
{
public:
    enum class Kept { Written, Removed, Failed };

    // `folder` empty: "note-recovery" under the application's data location.
    explicit NoteRecoveryStore(QString folder = {});

    // After all work asked before: runs `unsaved` on the worker, then writes (atomically) what it
    // gives as the user's copy of the note, or removes the copy when it gives nothing (nothing is
    // unsaved). `unsaved` must own what it reads.
    QCoro::Task<Kept> keep(QString userId, QString noteId,
                           std::function<std::optional<QJsonArray>()> unsaved) const;
    // Removes the copy of the note, after all work asked before.
    void remove(const QString &noteId) const;

    // The user's copy of the note, when there is one. Waits for work asked on this note that has
    // not finished (a note reopened the moment it was left); reads at once otherwise.
    std::optional<QJsonArray> read(const QString &userId, const QString &noteId) const;

    // Writes the copy at once, on the calling thread: false when it could not be written.
    bool write(const QString &userId, const QString &noteId, const QJsonArray &content) const;

    const QString &folder() const { return m_folder; }

private:
    struct Worker;

    // The copy's file, or empty for an id that is not a plain id (it never names a path).
    QString fileOf(const QString &noteId) const;

    QString m_folder;
    std::shared_ptr<Worker> m_worker;
};

} // namespace hl
