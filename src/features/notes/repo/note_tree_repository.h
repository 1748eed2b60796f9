#pragma once

#include "base/state/provider.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The writes of the notes tree that change one column of the user's own rows. Each checks that it
// reached every row it names: a write the database silently filtered out (another user's row, a row
// already gone) fails like any other, with AppException, instead of passing for done.
class NoteTreeRepository
{
public:
    explicit NoteTreeRepository(backend::SupabaseClient &client);

    // None moves to the root.
    QCoro::Task<void> moveNote(QString noteId, std::optional<QString> folderId, QString userId) const;
    QCoro::Task<void> moveFolder(QString folderId, std::optional<QString> parentId, QString userId) const;
    // Only the name: the folder keeps its creation time and so its place among its siblings.
    QCoro::Task<void> renameFolder(QString folderId, QString name, QString userId) const;
    // All or, on a failure part-way, those deleted before it; an empty list sends nothing.
    QCoro::Task<void> deleteNotes(QList<QString> noteIds, QString userId) const;
    // Every note of the user in those folders, also those this client has not loaded; the ids deleted.
    QCoro::Task<QList<QString>> deleteNotesInFolders(QList<QString> folderIds, QString userId) const;
    QCoro::Task<void> deleteFolder(QString folderId, QString userId) const;

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

extern const Provider<std::shared_ptr<NoteTreeRepository>> noteTreeRepository;

} // namespace hl
