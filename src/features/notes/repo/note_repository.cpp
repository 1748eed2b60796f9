/*
 * Reads and writes notes, likes, links, folders, fork snapshots and merge requests through the
 * backend client. Each method builds a query with table(), awaits it and turns the JSON rows into
 * records; a row that does not fit throws. The stream methods instead wrap live row lists in
 * generators that convert each new list. Changes to notes and folders are filtered by creator as
 * well as id. Writes that take a note's text first check that the text was really read, since list
 * reads can leave it out.
 */
#include "features/notes/repo/note_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/rest/all_rows.h"
#include "backend/rest/condition.h"
#include "backend/rest/count_query.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/json/json_row.h"
#include "base/log/console.h"
#include "base/time/iso_date_time_writer.h"
#include "features/notes/models/note_fork_model.h"
#include "features/notes/repo/counted_likes.h"
#include "features/notes/repo/own_row_update.h"

#include <QDateTime>
#include <QJsonObject>

#include <vector>

namespace hl {

using backend::Condition;
using backend::OrderOptions;
using backend::RestQuery;

namespace {

const QString notesTable = QStringLiteral("notes");
const QString likesTable = QStringLiteral("note_likes");
const QString relationsTable = QStringLiteral("note_relations");
const QString foldersTable = QStringLiteral("folders");
const QString forksTable = QStringLiteral("note_forks");
const QString requestsTable = QStringLiteral("merge_requests");
const QString visibilityTable = QStringLiteral("note_visibility");

const QString idColumn = QStringLiteral("id");
const QString creatorColumn = QStringLiteral("creator_id");
const QString createdColumn = QStringLiteral("created_at");
const QString updatedColumn = QStringLiteral("updated_at");

// Works only inside a catch block, where std::current_exception holds the error being handled.
QString currentErrorText()
{
    return errorText(std::current_exception());
}

// One row that does not fit throws and gives up the whole list, so a caller never gets a list with
// rows silently missing.
template<typename T>
QList<T> rowsAs(const QJsonArray &rows)
{
    QList<T> records;
    records.reserve(rows.size());
    for (const QJsonValue &row : rows)
        records.append(T::fromJson(row.toObject()));
    return records;
}

// The source generator is taken by value so that it lives in this coroutine's frame for as long as
// the stream is read. Each list it brings is converted whole; an exception from fromJson ends the
// stream.
template<typename T>
QCoro::AsyncGenerator<QList<T>> recordLists(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        co_yield rowsAs<T>(*it);
        co_await ++it;
    }
}

// The first row of every list, read by `read`; an empty list ends the stream with `missingText`.
template<typename Read>
QCoro::AsyncGenerator<NoteModel> firstRows(QCoro::AsyncGenerator<QJsonArray> lists, Read read,
                                           QString missingText)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        // Tested on every list, not just the first: a row that disappears while it is being
        // watched ends the stream as well.
        if ((*it).isEmpty())
            throw AppException(missingText);
        co_yield read((*it).first().toObject());
        co_await ++it;
    }
}

// Whether the note is shared, by each list of its visibility row; no row yet means it still is.
QCoro::AsyncGenerator<bool> sharedStates(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        const QJsonArray rows = *it;
        co_yield rows.isEmpty() ||
            JsonRow(rows.first().toObject(), QStringLiteral("note_visibility row")).flag(u"is_shared");
        co_await ++it;
    }
}

// A free function, so that streamForkNote can pass it to firstRows as the reader; getForkNote uses
// it too, which keeps both ways of reading a fork alike.
NoteModel forkAsNote(const QJsonObject &row)
{
    return NoteForkModel::fromJson(row).toNoteModel();
}

// A note listed without its text holds an empty one that must never reach a row.
void requireReadText(const NoteModel &note)
{
    if (!note.contentRead)
        throw AppException(QStringLiteral("The note's text was not read yet; it is not written."));
}

QString requiredId(const QJsonObject &row, const QString &table)
{
    // The type is checked because toString on a missing id would give an empty text, which the
    // caller would then take for the new row's id.
    const QJsonValue id = row.value(idColumn);
    if (!id.isString())
        throw AppException(u"The inserted " + table + u" row came back without an id.");
    return id.toString();
}

} // namespace

// streamNote gives this one text both to liveRows and to firstRows, which throws it when the
// note's row list comes back empty.
const QString NoteRepository::noteNotFoundText = QStringLiteral("Note not found");

NoteRepository::NoteRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

// The requests of this class all reach the client through here, directly or by table(), so one
// made after the client is gone throws instead of dereferencing null.
backend::SupabaseClient &NoteRepository::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

backend::TableQuery NoteRepository::table(const QString &name) const
{
    return client().from(name);
}

// ---- Notes and likes ----

QCoro::Task<QList<NoteModel>> NoteRepository::fetchMyNotes(QString userId) const
{
    RestQuery query = table(notesTable).select(notesWithLikesColumns());
    // The id settles ties in created_at. Without it, rows created at the same moment could change
    // places between two requests, and a list read in parts could skip one or hold it twice.
    query.eq(creatorColumn, userId).order(createdColumn, OrderOptions{.ascending = true}).order(idColumn);
    const QJsonArray rows = co_await backend::readAllRows(query);
    co_return notesWithCountedLikes(rows);
}

QCoro::Task<QList<NoteModel>> NoteRepository::fetchMyNoteList(QString userId) const
{
    // The text is not selected, so these notes come back with contentRead false; insertNote, the
    // two note updates and createFork refuse them until the text has been read.
    RestQuery query = table(notesTable).select(noteListWithLikesColumns());
    query.eq(creatorColumn, userId);
    // A long list in key ranges: past the first page, where each page begins comes from the database.
    // One call, even if the server cuts its answer at the row cap: the last range then reaches past
    // its page and is read on from its last row.
    backend::PageStartReader pageStarts = [this, userId](QJsonObject after, qint64 pageRows) {
        // Runs while the reading is under way and uses this repository, which must therefore
        // outlive the task; the user id is captured by value.
        return listPageStarts(userId, after, pageRows);
    };
    // Each part becomes notes on a worker while the parts after it are read.
    std::vector<QCoro::Task<QList<NoteModel>>> parts;
    backend::RowsSink takeRows = [&parts](QJsonArray rows) {
        // A QCoro task starts at once, so the worker is already busy with this part while the next
        // one is being read. The parts are kept in the order in which they arrive.
        parts.push_back(listedNotesOffThread(std::move(rows)));
    };
    QCoro::Task<void> reading =
        backend::readAllRowsByKey(query, backend::KeyOrder{.column = createdColumn, .tie = idColumn},
                                  std::move(pageStarts), std::move(takeRows));
    // Awaited before the parts are touched: until the reading ends, the sink may still append to
    // `parts`, which would invalidate the loop below.
    co_await reading;
    QList<NoteModel> notes;
    // Awaiting the parts in their stored order keeps the list in reading order, whichever worker
    // finishes first.
    for (QCoro::Task<QList<NoteModel>> &part : parts)
        notes.append(co_await part);
    co_return notes;
}

QCoro::Task<QJsonArray> NoteRepository::listPageStarts(QString userId, QJsonObject after,
                                                       qint64 pageRows) const
{
    // Of `after` only the creation time and the id are used, the same pair that orders the list.
    // If it lacks one of them, that argument is left out, because QJsonObject does not store an
    // undefined value.
    const QJsonObject args{{QStringLiteral("owner_id"), userId},
                           {QStringLiteral("after_created_at"), after.value(createdColumn)},
                           {QStringLiteral("after_id"), after.value(idColumn)},
                           {QStringLiteral("page_rows"), pageRows}};
    const QJsonValue starts = co_await client().rpc(QStringLiteral("note_list_page_starts"), args);
    // An answer that is not a list reads as an empty one.
    co_return starts.toArray();
}

QCoro::Task<StoredNoteText> NoteRepository::fetchNoteText(QString noteId) const
{
    // The version is read in the same request as the text. Read separately, it could belong to a
    // newer text than the one held, and a later save would then replace that text unnoticed.
    RestQuery query = table(notesTable).select(QStringLiteral("title, content, updated_at"));
    query.eq(idColumn, noteId);
    const JsonRow row(co_await query.single(), QStringLiteral("notes row"));
    co_return StoredNoteText{.title = row.text(u"title"),
                             .content = row.list(u"content"),
                             .updatedAt = row.optionalText(u"updated_at")};
}

QCoro::Task<QList<NoteModel>> NoteRepository::fetchAllAccessibleNotes(QString userId) const
{
    // One query with an "or" instead of two merged lists, so a note that is both the user's own
    // and shared appears once.
    const QList<Condition> ownOrShared{Condition::eq(creatorColumn, userId),
                                       Condition::eq(QStringLiteral("is_shared"), true)};
    RestQuery query = table(notesTable).select(notesWithLikesColumns());
    query.orFilter(ownOrShared).order(createdColumn, OrderOptions{.ascending = true}).order(idColumn);
    const QJsonArray rows = co_await backend::readAllRows(query);
    co_return notesWithCountedLikes(rows);
}

QCoro::Task<NoteModel> NoteRepository::getNote(QString noteId) const
{
    // The like count comes from the stored likes_count column here, not from the embedded count
    // that the list methods use.
    RestQuery query = table(notesTable).select();
    query.eq(idColumn, noteId);
    const QJsonObject row = co_await query.single();
    co_return NoteModel::fromJson(row);
}

QCoro::Task<QString> NoteRepository::insertNote(NoteModel note) const
{
    // Checked before the query is built, so the empty text of a listed note never leaves the
    // program.
    requireReadText(note);
    RestQuery query = table(notesTable).insert(note.toJson());
    // Asks for the inserted row in the answer, which is where the new id comes from. The note was
    // passed by value, so the caller's copy stays without an id until the caller sets it.
    query.select();
    const QJsonObject row = co_await query.single();
    co_return requiredId(row, notesTable);
}

QCoro::Task<void> NoteRepository::updateNote(NoteModel note, QString userId) const
{
    // A note never inserted has no row to update. This case logs and returns normally, whereas a
    // failed request is thrown on to the caller.
    if (!note.id) {
        printWarning(QStringLiteral("Error: Cannot update note with null ID"));
        co_return;
    }
    requireReadText(note);
    try {
        RestQuery query = table(notesTable).update(note.toJson());
        // The creator filter leaves other users' notes untouched. Whether a row matched is not
        // looked at here; updateNoteUnlessChanged is the variant that tells.
        query.eq(idColumn, *note.id).eq(creatorColumn, userId);
        co_await query;
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Error in updateNote: ") + currentErrorText());
        // A bare throw passes on the same exception with its type, so the log line does not change
        // what the caller can catch.
        throw;
    }
}

QCoro::Task<NoteUpdate> NoteRepository::updateNoteUnlessChanged(NoteModel note, QString userId) const
{
    // Ends in one of three ways: writtenVersion is set when the note was written, `current` when
    // the row exists but the write did not match it, and neither when the note has no id or the
    // user has no such row.
    NoteUpdate outcome;
    if (!note.id) {
        printWarning(QStringLiteral("Error: Cannot update note with null ID"));
        co_return outcome;
    }
    requireReadText(note);
    try {
        RestQuery write = table(notesTable).update(note.toJson());
        write.eq(idColumn, *note.id).eq(creatorColumn, userId);
        // The comparison happens inside the update itself, so no other save can slip in between
        // check and write. If this copy holds version A and the row has moved on to B, no row
        // matches and nothing is written. The backend's own text is sent because a QDateTime keeps
        // only milliseconds and might no longer compare equal. A note without a version is written
        // unconditionally.
        if (note.updatedAt)
            write.eq(updatedColumn, *note.updatedAt);
        // Returns the version of each row written: an empty answer means that nothing matched, and
        // otherwise the value is the one the next save has to name.
        write.select(updatedColumn);
        const QJsonArray written = co_await write;
        if (!written.isEmpty()) {
            outcome.writtenVersion = written.first().toObject().value(updatedColumn).toString();
            co_return outcome;
        }
        // The same filters without the version tell a changed note from one that is gone. The full
        // row is read so that the caller has the newer title and text at hand.
        RestQuery read = table(notesTable).select();
        read.eq(idColumn, *note.id).eq(creatorColumn, userId);
        const QJsonArray found = co_await read;
        if (!found.isEmpty())
            outcome.current = NoteModel::fromJson(found.first().toObject());
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Error in updateNote: ") + currentErrorText());
        throw;
    }
    co_return outcome;
}

QCoro::Task<NoteModel> NoteRepository::updateNoteSharing(QString noteId, bool shared, QString userId) const
{
    // Both flags take the same value, so sharing a note also lets it be forked and ending the
    // sharing withdraws both.
    const QJsonObject flags{{QStringLiteral("is_shared"), shared}, {QStringLiteral("can_fork"), shared}};
    RestQuery query = table(notesTable).update(flags);
    // The creator filter keeps a user from sharing another's note; select() brings the changed row
    // back, so the returned note shows what is stored.
    query.eq(idColumn, noteId).eq(creatorColumn, userId).select();
    const QJsonObject row = co_await query.single();
    co_return NoteModel::fromJson(row);
}

QCoro::Task<void> NoteRepository::deleteNote(QString noteId, QString userId) const
{
    RestQuery query = table(notesTable).deleteRows();
    query.eq(idColumn, noteId).eq(creatorColumn, userId);
    co_await query;
}

QCoro::Task<bool> NoteRepository::hasUserLikedNote(QString noteId, QString userId) const
{
    RestQuery query = table(likesTable).select();
    query.eq(QStringLiteral("note_id"), noteId).eq(QStringLiteral("user_id"), userId);
    const QJsonArray rows = co_await query;
    co_return !rows.isEmpty();
}

QCoro::Task<bool> NoteRepository::toggleNoteLike(QString noteId, QString userId) const
{
    try {
        // Inside the try, so a failed lookup is logged and thrown like a failed write. The result
        // is the state after the call: false once the like is removed, true once it is added.
        if (co_await hasUserLikedNote(noteId, userId)) {
            RestQuery query = table(likesTable).deleteRows();
            query.eq(QStringLiteral("note_id"), noteId).eq(QStringLiteral("user_id"), userId);
            co_await query;
            co_return false;
        }
        const QJsonObject like{{QStringLiteral("note_id"), noteId}, {QStringLiteral("user_id"), userId}};
        co_await table(likesTable).insert(like);
        co_return true;
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Error toggling note like: ") + currentErrorText());
        throw;
    }
}

// ---- Links ----

QCoro::Task<QList<NoteRelationModel>> NoteRepository::getRelationsNote(QString noteId, QString userId) const
{
    // Finds links in both directions. The "or" is combined with the creator filter, so just the
    // links this user made are returned, and a note linked to itself still gives one row.
    const QList<Condition> fromOrTo{Condition::eq(QStringLiteral("source_note_id"), noteId),
                                    Condition::eq(QStringLiteral("target_note_id"), noteId)};
    RestQuery query = table(relationsTable).select();
    query.eq(creatorColumn, userId).orFilter(fromOrTo).order(idColumn);
    const QJsonArray rows = co_await backend::readAllRows(query);
    co_return rowsAs<NoteRelationModel>(rows);
}

QCoro::Task<void> NoteRepository::createNoteRelation(NoteRelationModel relation) const
{
    try {
        co_await table(relationsTable).insert(relation.toJson());
    } catch (const std::exception &) {
        // A link without its row is missing from the graph and the quote count: the caller says so.
        printWarning(QStringLiteral("Error ... can't update..") + currentErrorText());
        throw;
    }
}

QCoro::Task<qint64> NoteRepository::getQuotesCount(QString noteId) const
{
    try {
        // There is no creator filter, unlike in getRelationsNote, so links made by other users
        // count too, as far as the backend lets them be seen.
        RestQuery query = table(relationsTable).select(idColumn);
        query.eq(QStringLiteral("target_note_id"), noteId);
        // The await has to stay inside the try; a task handed back without it would fail after the
        // catch block is out of reach.
        co_return co_await query.count();
    } catch (const std::exception &) {
        // A count that could not be read is not "nobody links here".
        printWarning(QStringLiteral("Error getting quotes count: ") + currentErrorText());
        throw;
    }
}

QCoro::AsyncGenerator<QList<NoteRelationModel>> NoteRepository::fetchNoteRelations(QString userId,
                                                                                   QObject *until) const
{
    // Not a coroutine: the query is built during the call, so a missing client throws here and not
    // at the first await of the generator. The other stream methods work the same way.
    auto rows = table(relationsTable).stream({idColumn}).eq(creatorColumn, userId).listen();
    return recordLists<NoteRelationModel>(
        backend::liveRows(std::move(rows), until, QStringLiteral("The link list was closed.")));
}

// ---- Folders ----

QCoro::Task<QList<FolderModel>> NoteRepository::fetchMyFolders(QString userId) const
{
    RestQuery query = table(foldersTable).select();
    query.eq(creatorColumn, userId).order(createdColumn, OrderOptions{.ascending = true}).order(idColumn);
    const QJsonArray rows = co_await backend::readAllRows(query);
    co_return rowsAs<FolderModel>(rows);
}

QCoro::Task<QString> NoteRepository::insertFolder(FolderModel folder) const
{
    RestQuery query = table(foldersTable).insert(folder.toJson());
    query.select();
    const QJsonObject row = co_await query.single();
    co_return requiredId(row, foldersTable);
}

QCoro::Task<void> NoteRepository::updateFolder(FolderModel folder, QString userId) const
{
    // Throws, where updateNote only logs a missing id, so a caller cannot mistake this for a
    // finished update.
    if (!folder.id)
        throw AppException(QStringLiteral("A folder without id cannot be updated."));
    RestQuery query = table(foldersTable).update(folder.toJson());
    query.eq(idColumn, *folder.id).eq(creatorColumn, userId);
    co_await query;
}

QCoro::Task<void> NoteRepository::updateFolderParent(QString folderId, std::optional<QString> parentId,
                                                     QString userId) const
{
    const QString parentColumn = QStringLiteral("parent_id");
    const QJsonValue parent = nullableIdValue(parentId);
    // Hands over parent_id alone, while updateFolder sends everything FolderModel::toJson gives; a
    // move therefore needs no current copy of the folder's other columns.
    co_await updateOwnRowColumn(client(), foldersTable, folderId, parentColumn, parent, userId);
}

QCoro::Task<void> NoteRepository::deleteFolder(QString folderId, QString userId) const
{
    // Names the folder's own row and nothing else; what becomes of the notes and folders inside it
    // is left to the database.
    RestQuery query = table(foldersTable).deleteRows();
    query.eq(idColumn, folderId).eq(creatorColumn, userId);
    co_await query;
}

// ---- Fork snapshots and merge requests ----

QCoro::Task<QString> NoteRepository::createFork(NoteModel note, QString creatorId,
                                                std::optional<QString> originalNoteId) const
{
    // Stands before the try, so a refusal is not logged as a failed fork.
    requireReadText(note);
    try {
        const QDateTime createdAt = QDateTime::currentDateTime();
        // The snapshot belongs to the given creator, not to the note's own, while title, text and
        // folder are taken from the note as passed in. Later edits to the note do not reach it.
        const NoteForkModel fork{
            .id = std::nullopt,
            .title = note.title,
            .content = note.content,
            .creatorId = creatorId,
            .originalNoteId = originalNoteId,
            .folderId = note.folderId,
            .createdAt = createdAt,
            .updatedAt = QDateTime::currentDateTime(),
        };
        RestQuery query = table(forksTable).insert(fork.toJson());
        query.select();
        const QJsonObject row = co_await query.single();
        co_return requiredId(row, forksTable);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Error creating fork: ") + currentErrorText());
        throw;
    }
}

QCoro::Task<NoteModel> NoteRepository::getForkNote(QString forkId) const
{
    RestQuery query = table(forksTable).select();
    query.eq(idColumn, forkId);
    const QJsonObject row = co_await query.single();
    co_return forkAsNote(row);
}

QCoro::AsyncGenerator<NoteModel> NoteRepository::streamForkNote(QString forkId, QObject *until) const
{
    auto rows = table(forksTable).stream({idColumn}).eq(idColumn, forkId).listen();
    // The reader turns each fork row into a NoteModel, so a listener handles forks and notes
    // alike. An empty list ends the stream with the same text that liveRows is given.
    return firstRows(backend::liveRows(std::move(rows), until, QStringLiteral("Fork not found")), &forkAsNote,
                     QStringLiteral("Fork not found"));
}

QCoro::AsyncGenerator<NoteModel> NoteRepository::streamNote(QString noteId, QObject *until) const
{
    auto rows = table(notesTable).stream({idColumn}).eq(idColumn, noteId).listen();
    return firstRows(backend::liveRows(std::move(rows), until, noteNotFoundText), &NoteModel::fromJson,
                     noteNotFoundText);
}

QCoro::AsyncGenerator<bool> NoteRepository::streamNoteShared(QString noteId, QObject *until) const
{
    // The visibility row has the note's own id. Unlike streamNote, this stream goes on when the
    // list is empty, as sharedStates reads that as still shared.
    auto rows = table(visibilityTable).stream({idColumn}).eq(idColumn, noteId).listen();
    return sharedStates(
        backend::liveRows(std::move(rows), until, QStringLiteral("The note's visibility was closed.")));
}

QCoro::Task<void> NoteRepository::createMergeRequest(QString creatorId, QString description,
                                                     QString forkedNoteId,
                                                     std::optional<QString> originalNoteId,
                                                     QString previousVersionNoteId, QString title) const
{
    // The three note ids are stored as given, so the snapshots they name have to be inserted first
    // to have ids at all. A missing original becomes an explicit null, and a request starts out as
    // "open".
    const QJsonObject row{
        {QStringLiteral("original_note_id"),
         originalNoteId ? QJsonValue(*originalNoteId) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("previous_version_note_id"), previousVersionNoteId},
        {QStringLiteral("forked_note_id"), forkedNoteId},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {creatorColumn, creatorId},
        {QStringLiteral("status"), QStringLiteral("open")},
        {createdColumn, toIsoLocal(QDateTime::currentDateTime())},
    };
    co_await table(requestsTable).insert(row);
}

QCoro::Task<MergeRequestModel> NoteRepository::getMergeRequest(QString mergeRequestId) const
{
    RestQuery query = table(requestsTable).select();
    query.eq(idColumn, mergeRequestId);
    const QJsonObject row = co_await query.single();
    co_return MergeRequestModel::fromJson(row);
}

QCoro::Task<void> NoteRepository::updateMergeRequestStatus(QString mergeRequestId, QString status) const
{
    RestQuery query = table(requestsTable).update(QJsonObject{{QStringLiteral("status"), status}});
    query.eq(idColumn, mergeRequestId);
    co_await query;
}

QCoro::AsyncGenerator<QList<MergeRequestModel>> NoteRepository::streamMergeRequests(QString noteId,
                                                                                    QObject *until) const
{
    // A request stored with a null original_note_id appears in no note's list, since null equals
    // no id in SQL; streamUserMergeRequests still finds it by its creator.
    auto rows =
        table(requestsTable).stream({idColumn}).eq(QStringLiteral("original_note_id"), noteId).listen();
    return recordLists<MergeRequestModel>(
        backend::liveRows(std::move(rows), until, QStringLiteral("The merge request list was closed.")));
}

QCoro::AsyncGenerator<QList<MergeRequestModel>> NoteRepository::streamUserMergeRequests(QString userId,
                                                                                        QObject *until) const
{
    auto rows =
        table(requestsTable).stream({idColumn}).eq(creatorColumn, userId).order(createdColumn).listen();
    return recordLists<MergeRequestModel>(
        backend::liveRows(std::move(rows), until, QStringLiteral("The merge request list was closed.")));
}

QCoro::Task<void> NoteRepository::deleteMergeRequestAndFork(QString mergeRequestId) const
{
    try {
        // Read first, so that an unknown or unreadable request throws before anything is deleted.
        const MergeRequestModel request = co_await getMergeRequest(mergeRequestId);
        // The request and both its versions go in one database call, so a failure leaves all three.
        const QJsonObject args{{QStringLiteral("merge_request_id"), request.id}};
        const backend::RpcCall call = client().rpc(QStringLiteral("delete_merge_request_and_forks"), args);
        co_await call;
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Error deleting merge request and fork: ") + currentErrorText());
        throw;
    }
}

// The client is passed by reference and so must exist when the repository is built; the check in
// client() covers only its going away later.
const Provider<std::shared_ptr<NoteRepository>> noteRepository{[](Ref &ref) {
    return std::make_shared<NoteRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
