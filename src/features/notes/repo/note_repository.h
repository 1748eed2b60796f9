#pragma once

#include "base/state/provider.h"
#include "document/similarity/text_similarity.h"
#include "features/notes/models/folder_model.h"
#include "features/notes/models/merge_request_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/models/note_relation_model.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace hl::backend {
class SupabaseClient;
class TableQuery;
} // namespace hl::backend

namespace hl {

// What a list read of notes leaves out: a note's text, with the title and version it was stored with.
struct StoredNoteText
{
    QString title;
    QJsonArray content;
    std::optional<QString> updatedAt;
};

// What a save that names the version it replaces found.
struct NoteUpdate
{
    // The row's new version when the note was written.
    std::optional<QString> writtenVersion;
    // When it was not: the row as it is now, its text changed since that version; none when the user
    // has no such row (another user's note, or one deleted meanwhile), which is written nowhere.
    std::optional<NoteModel> current;
};

// The notes workspace's one way to the backend: notes, likes, links, folders, fork snapshots and
// merge requests, read once or followed live. Changes "restricted to own rows" carry
// `creator_id` = the given user, so another user's row is left as it is, without an error. Backend
// errors reach the caller unless an operation says otherwise. Live queries end when `until` (if
// given) is destroyed.
class NoteRepository
{
public:
    // The error that ends streamNote once the note cannot be read any more.
    static const QString noteNotFoundText;

    explicit NoteRepository(backend::SupabaseClient &client);

    // ---- Notes and likes ----
    // The user's notes with their counted likes, oldest first.
    QCoro::Task<QList<NoteModel>> fetchMyNotes(QString userId) const;
    // The same list without the notes' content (left empty, `contentRead` false): a small fraction of
    // the bytes, so a long list shows sooner. fetchNoteText() reads a note's text when it is needed.
    QCoro::Task<QList<NoteModel>> fetchMyNoteList(QString userId) const;
    // The note's stored text, with the title and version it was stored with; fails unless exactly one
    // row is readable.
    QCoro::Task<StoredNoteText> fetchNoteText(QString noteId) const;
    // The user's own and all shared notes with their counted likes, oldest first.
    QCoro::Task<QList<NoteModel>> fetchAllAccessibleNotes(QString userId) const;
    // One note with its stored like count; fails unless exactly one row is readable.
    QCoro::Task<NoteModel> getNote(QString noteId) const;
    // The new row's id.
    QCoro::Task<QString> insertNote(NoteModel note) const;
    // Writes the note's eight columns to the own row; a note without id is only reported. Writing a
    // note whose text was never read (contentRead false) fails before any request, here and in
    // every other write of a note's text below: it would store an empty note over the real one.
    QCoro::Task<void> updateNote(NoteModel note, QString userId) const;
    // updateNote, but only over the version `note.updatedAt` (any version when none): a row whose
    // text changed since then is left as it is and reported.
    QCoro::Task<NoteUpdate> updateNoteUnlessChanged(NoteModel note, QString userId) const;
    // Publishes or unpublishes the own note: `is_shared` and `can_fork` together, nothing else. The
    // row as written; fails when the user has no such row.
    QCoro::Task<NoteModel> updateNoteSharing(QString noteId, bool shared, QString userId) const;
    QCoro::Task<void> deleteNote(QString noteId, QString userId) const;
    QCoro::Task<bool> hasUserLikedNote(QString noteId, QString userId) const;
    // Likes or unlikes; the new liked state.
    QCoro::Task<bool> toggleNoteLike(QString noteId, QString userId) const;

    // ---- Links ----
    // The user's links from or to the note.
    QCoro::Task<QList<NoteRelationModel>> getRelationsNote(QString noteId, QString userId) const;
    // A failure is printed, then passed on.
    QCoro::Task<void> createNoteRelation(NoteRelationModel relation) const;
    // How many links point at the note. A failure is printed, then passed on.
    QCoro::Task<qint64> getQuotesCount(QString noteId) const;
    QCoro::AsyncGenerator<QList<NoteRelationModel>> fetchNoteRelations(QString userId,
                                                                       QObject *until = nullptr) const;

    // ---- Folders ----
    // The user's folders, oldest first.
    QCoro::Task<QList<FolderModel>> fetchMyFolders(QString userId) const;
    // The new row's id.
    QCoro::Task<QString> insertFolder(FolderModel folder) const;
    // Writes all four columns to the own row; a folder without id fails before any request.
    QCoro::Task<void> updateFolder(FolderModel folder, QString userId) const;
    // None moves the folder to the top of the tree.
    QCoro::Task<void> updateFolderParent(QString folderId, std::optional<QString> parentId,
                                         QString userId) const;
    QCoro::Task<void> deleteFolder(QString folderId, QString userId) const;

    // ---- Fork snapshots and merge requests ----
    // A snapshot of the note by `creatorId`, stamped now; its id. A failed insert is printed, then
    // passed on.
    QCoro::Task<QString> createFork(NoteModel note, QString creatorId,
                                    std::optional<QString> originalNoteId) const;
    // A snapshot in the shape of a note; fails unless exactly one row is readable.
    QCoro::Task<NoteModel> getForkNote(QString forkId) const;
    // The snapshot, again after every change; ends with "Fork not found" once the row is gone.
    QCoro::AsyncGenerator<NoteModel> streamForkNote(QString forkId, QObject *until = nullptr) const;
    // The note with its stored like count, again after every change; ends with "Note not found" once
    // the row is gone.
    QCoro::AsyncGenerator<NoteModel> streamNote(QString noteId, QObject *until = nullptr) const;
    // Whether the note is still shared, again after every change of that: false once its creator made
    // it private, which readers of a shared note hear of only this way.
    QCoro::AsyncGenerator<bool> streamNoteShared(QString noteId, QObject *until = nullptr) const;
    // An "open" request stamped now.
    QCoro::Task<void> createMergeRequest(QString creatorId, QString description, QString forkedNoteId,
                                         std::optional<QString> originalNoteId, QString previousVersionNoteId,
                                         QString title) const;
    QCoro::Task<MergeRequestModel> getMergeRequest(QString mergeRequestId) const;
    QCoro::Task<void> updateMergeRequestStatus(QString mergeRequestId, QString status) const;
    // The note's requests, every status, in no particular order.
    QCoro::AsyncGenerator<QList<MergeRequestModel>> streamMergeRequests(QString noteId,
                                                                        QObject *until = nullptr) const;
    // The requests the user made, newest first.
    QCoro::AsyncGenerator<QList<MergeRequestModel>> streamUserMergeRequests(QString userId,
                                                                            QObject *until = nullptr) const;
    // The request with its proposed version and its snapshot of the note, all or none; only the
    // requester's call deletes anything.
    QCoro::Task<void> deleteMergeRequestAndFork(QString mergeRequestId) const;

    // ---- Search ----
    // At most ten of the user's readable notes that may answer `userQuery`, found by one keyword the
    // model drew from it; best first. A failure is printed, then passed on: a search that could not
    // run is not a search that found nothing.
    QCoro::Task<QList<NoteModel>> searchNotes(QString keyword, QString userQuery, QString userId) const;
    // The readable notes whose title or first text holds the keyword as a word, and when fewer than
    // three do, after them those holding it anywhere or its words in order; as note rows with their
    // like counts, each part in stored order: the search's first candidates, in one round trip.
    QCoro::Task<QJsonArray> notesMatchingSearch(QString keyword, QString userId) const;
    // Every readable note the search's ranking keeps for this keyword and question, as note rows with
    // their like counts, in stored order: the search's last resort, decided by the database so that
    // only these rows travel.
    QCoro::Task<QJsonArray> notesKeptBySearch(QString keyword, QString userQuery, QString userId) const;

private:
    // Where each page of the user's note list after `after` begins, `pageRows` rows a page.
    QCoro::Task<QJsonArray> listPageStarts(QString userId, QJsonObject after, qint64 pageRows) const;
    backend::SupabaseClient &client() const;
    backend::TableQuery table(const QString &name) const;
    QCoro::Task<QList<NoteModel>> runSearch(QString keyword, QString userQuery, QString userId) const;

    QPointer<backend::SupabaseClient> m_client;
    TextSimilarity m_similarity;
};

// The one NoteRepository, over the container's backend client, kept for the life of the container.
extern const Provider<std::shared_ptr<NoteRepository>> noteRepository;

} // namespace hl
