#pragma once

#include <QJsonArray>
#include <QString>

#include <optional>

namespace hl {

// Copies of unsaved note documents in a folder of the user's data, one file per note, so that a
// crash or a killed program does not take typing with it. Nothing here touches the backend.
class NoteRecoveryStore
{
public:
    // `folder` empty: "note-recovery" under the application's data location.
    explicit NoteRecoveryStore(QString folder = {});

    // Writes (atomically) the copy of the user's note; false when it could not be written.
    bool write(const QString &userId, const QString &noteId, const QJsonArray &content) const;
    // The user's copy of the note, when there is one.
    std::optional<QJsonArray> read(const QString &userId, const QString &noteId) const;
    void remove(const QString &noteId) const;

    const QString &folder() const { return m_folder; }

private:
    // The copy's file, or empty for an id that is not a plain id (it never names a path).
    QString fileOf(const QString &noteId) const;

    QString m_folder;
};

} // namespace hl
