/*
 * Moves, renames and deletes a user's notes and folders in the backend, with the creator's id in
 * every filter. Single-column changes go through updateOwnRowColumn, while deletes build their own
 * query; both ask for the ids of the rows they reached. Except when deleting by folder, the number
 * of those ids is compared with the number expected, because a write whose filter matches nothing
 * is no error to the database.
 */
#include "features/notes/repo/note_tree_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "features/notes/repo/own_row_update.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantList>

namespace hl {

using backend::RestQuery;

namespace {

const QString treeNotesTable = QStringLiteral("notes");
const QString treeFoldersTable = QStringLiteral("folders");
const QString treeIdColumn = QStringLiteral("id");
const QString treeCreatorColumn = QStringLiteral("creator_id");
const QString treeFolderColumn = QStringLiteral("folder_id");
const QString treeParentColumn = QStringLiteral("parent_id");
const QString treeFolderNameColumn = QStringLiteral("folder_name");

// Runs after the write, so throwing undoes nothing. With no row reached by a move, the text reads
// "Moving the note failed: 0 of 1 rows were changed."
void requireTreeRows(const QJsonArray &rows, qsizetype expected, const QString &what)
{
    if (rows.size() != expected)
        throw AppException(QStringLiteral("%1: %2 of %3 rows were changed.").arg(what).arg(rows.size()).arg(expected));
}

} // namespace

NoteTreeRepository::NoteTreeRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

backend::SupabaseClient &NoteTreeRepository::client() const
{
    // QPointer turns null when the client is destroyed, so a late call ends in an exception
    // instead of a dangling access.
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

QCoro::Task<void> NoteTreeRepository::moveNote(QString noteId, std::optional<QString> folderId, QString userId) const
{
    const QJsonValue folder = nullableIdValue(folderId);
    const QJsonArray rows =
        co_await updateOwnRowColumn(client(), treeNotesTable, noteId, treeFolderColumn, folder, userId);
    requireTreeRows(rows, 1, QStringLiteral("Moving the note failed"));
}

QCoro::Task<void> NoteTreeRepository::moveFolder(QString folderId, std::optional<QString> parentId,
                                                 QString userId) const
{
    const QJsonValue parent = nullableIdValue(parentId);
    const QJsonArray rows =
        co_await updateOwnRowColumn(client(), treeFoldersTable, folderId, treeParentColumn, parent, userId);
    requireTreeRows(rows, 1, QStringLiteral("Moving the folder failed"));
}

QCoro::Task<void> NoteTreeRepository::renameFolder(QString folderId, QString name, QString userId) const
{
    const QJsonValue folderName(name);
    const QJsonArray rows = co_await updateOwnRowColumn(client(), treeFoldersTable, folderId,
                                                        treeFolderNameColumn, folderName, userId);
    requireTreeRows(rows, 1, QStringLiteral("Renaming the folder failed"));
}

// The ids must be distinct: the filter matches a row once, so passing the same id twice deletes
// one note and then throws for 1 of 2 rows. Rows that did match are already gone when the count
// check throws.
QCoro::Task<void> NoteTreeRepository::deleteNotes(QList<QString> noteIds, QString userId) const
{
    if (noteIds.isEmpty())
        co_return;
    QVariantList ids;
    for (const QString &id : std::as_const(noteIds))
        ids.append(id);
    RestQuery query = client().from(treeNotesTable).deleteRows();
    query.inFilter(treeIdColumn, ids).eq(treeCreatorColumn, userId).select(treeIdColumn);
    const QJsonArray rows = co_await query;
    requireTreeRows(rows, noteIds.size(), QStringLiteral("Deleting the notes failed"));
}

// How many notes the folders hold is not known beforehand, so there is no count to check: folders
// without notes give an empty list, not an error.
QCoro::Task<QList<QString>> NoteTreeRepository::deleteNotesInFolders(QList<QString> folderIds, QString userId) const
{
    QList<QString> deleted;
    if (folderIds.isEmpty())
        co_return deleted;
    QVariantList ids;
    for (const QString &id : std::as_const(folderIds))
        ids.append(id);
    RestQuery query = client().from(treeNotesTable).deleteRows();
    query.inFilter(treeFolderColumn, ids).eq(treeCreatorColumn, userId).select(treeIdColumn);
    const QJsonArray rows = co_await query;
    for (const QJsonValue &row : rows)
        deleted.append(row.toObject().value(treeIdColumn).toString());
    co_return deleted;
}

// Deletes only the folder's own row; this query does not touch the notes or folders inside it.
QCoro::Task<void> NoteTreeRepository::deleteFolder(QString folderId, QString userId) const
{
    RestQuery query = client().from(treeFoldersTable).deleteRows();
    query.eq(treeIdColumn, folderId).eq(treeCreatorColumn, userId).select(treeIdColumn);
    const QJsonArray rows = co_await query;
    requireTreeRows(rows, 1, QStringLiteral("Deleting the folder failed"));
}

const Provider<std::shared_ptr<NoteTreeRepository>> noteTreeRepository{[](Ref &ref) {
    return std::make_shared<NoteTreeRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
