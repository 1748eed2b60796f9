/*
 * Reads and changes spaces, their members and their files through the backend client: tables for
 * the rows, a bucket for the bytes, streams for live changes. The methods that return spaces
 * gather plain rows first and pass them to withMembersAndFiles, which adds member ids and file
 * statuses before SpaceModel::fromJson runs. Deleting touches both tables and storage, in an order
 * that matters. Failures are logged here and, apart from a few that are tolerated on purpose,
 * thrown on to the caller. Requests start from client(), which throws when there is no client.
 */
#include "features/spaces/repo/spaces_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/rest/all_rows.h"
#include "backend/rest/maybe_single_query.h"
#include "backend/rest/single_query.h"
#include "backend/storage/storage_bucket.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/json/json_row.h"
#include "base/log/console.h"
#include "features/spaces/models/space_file_ids.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QVariantList>

#include <exception>
#include <vector>

namespace hl {

namespace {

const QString spacesTable = QStringLiteral("spaces");
const QString membersTable = QStringLiteral("space_members");
const QString filesTable = QStringLiteral("space_files");
const QString chunksTable = QStringLiteral("space_documents");
const QString usersTable = QStringLiteral("users");
// This role is the one written here; "owner" is only compared with, so that an owner row is
// recognised and left alone.
const QString memberRole = QStringLiteral("member");
const QString ownerRole = QStringLiteral("owner");
// Ids per `in` filter, which keeps the query string short whatever the number of spaces.
constexpr int idsPerQuery = 100;
// The storage service's page of a listing.
constexpr int listingPage = 100;

// Works only while a catch block is running: outside one, current_exception() is null and there is
// no error to describe.
QString currentErrorText()
{
    return errorText(std::current_exception());
}

// Splits the ids into runs of at most idsPerQuery: 250 ids give runs of 100, 100 and 50. An empty
// list gives no runs, so the loops over the result send no query at all.
QList<QVariantList> inChunks(const QStringList &ids)
{
    QList<QVariantList> chunks;
    for (qsizetype start = 0; start < ids.size(); start += idsPerQuery) {
        QVariantList chunk;
        for (const QString &id : ids.mid(start, idsPerQuery))
            chunk.append(id);
        chunks.append(chunk);
    }
    return chunks;
}

// Ids from different tables are read the same way here, so that they can serve as matching hash
// keys.
QString idOf(const QJsonValue &row, QStringView column)
{
    return JsonRow(row.toObject(), QStringLiteral("row")).id(column);
}

// Turns a stream of lists into a stream of their first rows. An empty list yields an empty object,
// so a listener learns that the row is gone instead of hearing nothing. The generator is taken by
// value: it then lives in this coroutine's frame for as long as the loop needs it.
QCoro::AsyncGenerator<QJsonObject> firstRows(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        // A named value: g++ 12 destroys a temporary of a conditional inside co_yield twice.
        QJsonObject row;
        if (!(*it).isEmpty())
            row = (*it).first().toObject();
        co_yield row;
        co_await ++it;
    }
}

} // namespace

const QString SpacesRepository::bucket = QStringLiteral("space_files");

SpacesRepository::SpacesRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

// Joins three groups in this order: the user's own spaces, members-only spaces of others they
// belong to, and public spaces of others. The filters keep the groups apart, since the last two
// leave out own spaces and ask for different visibilities. Someone else's private space stays out
// even if a membership row exists. Like the other coroutines here, it takes its parameters by
// value, because a reference could dangle while it is suspended.
QCoro::Task<QList<SpaceModel>> SpacesRepository::getUserSpaces(QString userId) const
{
    try {
        // Ordering by id after created_at settles ties, so spaces created at the same moment keep
        // a fixed order.
        QJsonArray rows = co_await backend::readAllRows(
            client()
                .from(spacesTable)
                .select()
                .eq(QStringLiteral("owner_id"), userId)
                .order(QStringLiteral("created_at"))
                .order(QStringLiteral("id")));

        const QJsonArray memberships = co_await backend::readAllRows(client()
                                                                         .from(membersTable)
                                                                         .select(QStringLiteral("space_id"))
                                                                         .eq(QStringLiteral("user_id"), userId)
                                                                         .order(QStringLiteral("space_id")));
        QStringList membershipIds;
        for (const QJsonValue &membership : memberships)
            membershipIds.append(idOf(membership, u"space_id"));
        // The query below asks for no order, so its rows are parked by id and picked out again
        // afterwards.
        QHash<QString, QJsonObject> sharedById;
        for (const QVariantList &ids : inChunks(membershipIds)) {
            const QJsonArray shared =
                co_await client()
                    .from(spacesTable)
                    .select()
                    .inFilter(QStringLiteral("id"), ids)
                    .neq(QStringLiteral("owner_id"), userId)
                    .eq(QStringLiteral("visibility"), SpaceModel::membersOnlyVisibility);
            for (const QJsonValue &row : shared)
                sharedById.insert(idOf(row, u"id"), row.toObject());
        }
        // In the order of the memberships, as one look-up per membership would give them.
        for (const QString &id : membershipIds) {
            // A membership has no entry here when its space was filtered out, for example because
            // it is private or the user's own; it is passed over.
            if (const auto found = sharedById.constFind(id); found != sharedById.constEnd())
                rows.append(*found);
        }

        const QJsonArray publicRows =
            co_await backend::readAllRows(client()
                                              .from(spacesTable)
                                              .select()
                                              .eq(QStringLiteral("visibility"), SpaceModel::publicVisibility)
                                              .neq(QStringLiteral("owner_id"), userId)
                                              .order(QStringLiteral("created_at"))
                                              .order(QStringLiteral("id")));
        for (const QJsonValue &row : publicRows)
            rows.append(row);
        // Awaited inside the try, so that a failure while adding members and files is logged here
        // as well.
        co_return co_await withMembersAndFiles(rows);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("공간 목록 조회 오류: ") + currentErrorText());
        throw;
    }
}

QCoro::Task<SpaceModel> SpacesRepository::getSpaceById(QString spaceId) const
{
    try {
        const QJsonObject row =
            co_await client().from(spacesTable).select().eq(QStringLiteral("id"), spaceId).single();
        // Wrapped in a list so that a single space takes the same path as many and gets its
        // members and file statuses the same way.
        const QJsonArray rows{row};
        const QList<SpaceModel> spaces = co_await withMembersAndFiles(rows);
        // withMembersAndFiles returns one model per row given, so the list has exactly one entry.
        co_return spaces.first();
    } catch (const std::exception &) {
        printWarning(QStringLiteral("공간 상세 정보 조회 오류: ") + currentErrorText());
        throw;
    }
}

// Adds the members and file statuses to plain spaces rows and converts them, keeping their order.
// It reads by groups of ids and not per space: 250 spaces take three rounds, each with one read of
// members and one of files. The answers are sorted into two hashes by space id, from which each
// row then takes its share.
QCoro::Task<QList<SpaceModel>> SpacesRepository::withMembersAndFiles(QJsonArray rows) const
{
    QStringList spaceIds;
    for (const QJsonValue &row : rows)
        spaceIds.append(idOf(row, u"id"));
    QHash<QString, QJsonArray> membersById;
    QHash<QString, QJsonArray> fileStatusesById;
    for (const QVariantList &ids : inChunks(spaceIds)) {
        const QJsonArray members = co_await backend::readAllRows(client()
                                                                     .from(membersTable)
                                                                     .select(QStringLiteral("space_id,user_id"))
                                                                     .inFilter(QStringLiteral("space_id"), ids)
                                                                     .order(QStringLiteral("space_id"))
                                                                     .order(QStringLiteral("user_id")));
        for (const QJsonValue &member : members)
            membersById[idOf(member, u"space_id")].append(idOf(member, u"user_id"));
        // A space whose every file failed must not pass for a good one where it is listed.
        const QJsonArray files = co_await backend::readAllRows(client()
                                                                   .from(filesTable)
                                                                   .select(QStringLiteral("space_id,status,file_id"))
                                                                   .inFilter(QStringLiteral("space_id"), ids)
                                                                   .order(QStringLiteral("file_id")));
        // The status is kept as the JSON value it is, null included; SpaceModel::fromJson turns it
        // into text.
        for (const QJsonValue &file : files)
            fileStatusesById[idOf(file, u"space_id")].append(file[u"status"]);
    }
    QList<SpaceModel> spaces;
    spaces.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        QJsonObject row = value.toObject();
        const QString id = idOf(value, u"id");
        // value() returns an empty array for an id the hash does not hold, so a space without
        // members or files still gets both keys.
        row.insert(QStringLiteral("members"), membersById.value(id));
        row.insert(QStringLiteral("file_statuses"), fileStatusesById.value(id));
        spaces.append(SpaceModel::fromJson(row));
    }
    co_return spaces;
}

// Not a coroutine itself: both streams are opened during the call, before the caller asks for a
// first value. Two tables are followed because joining or leaving a space changes a membership row
// and leaves the spaces row as it was.
QCoro::AsyncGenerator<QJsonArray> SpacesRepository::subscribeToSpaces(QString userId, QObject *until) const
{
    printLine(QStringLiteral("In SpaceRepo, SubscribeToSpaces Method"));
    std::vector<std::unique_ptr<backend::RealtimeStream>> lists;
    // Unfiltered, because owner, membership and visibility together decide whether a space
    // concerns the user, which one equality filter cannot express.
    lists.push_back(client().from(spacesTable).stream({QStringLiteral("id")}).listen());
    // A membership has no id column of its own in this key: the pair of space and user identifies
    // the row.
    lists.push_back(client()
                        .from(membersTable)
                        .stream({QStringLiteral("space_id"), QStringLiteral("user_id")})
                        .eq(QStringLiteral("user_id"), userId)
                        .listen());
    // The streams are held by unique_ptr and cannot be copied; the move hands their ownership to
    // the generator's side.
    return backend::liveRowsOfAny(std::move(lists), until, QStringLiteral("The list of spaces was closed."));
}

// Follows the file rows of one space, told apart by file_id. As above, the stream is opened during
// the call and its ownership is passed on.
QCoro::AsyncGenerator<QJsonArray> SpacesRepository::subscribeToSpaceFiles(QString spaceId,
                                                                          QObject *until) const
{
    std::unique_ptr<backend::RealtimeStream> rows = client()
                                                        .from(filesTable)
                                                        .stream({QStringLiteral("file_id")})
                                                        .eq(QStringLiteral("space_id"), spaceId)
                                                        .listen();
    return backend::liveRows(std::move(rows), until, QStringLiteral("The files of the space were closed."));
}

QCoro::AsyncGenerator<QJsonObject> SpacesRepository::subscribeToSpaceById(QString spaceId,
                                                                          QObject *until) const
{
    printLine(QStringLiteral("In SpaceRepo, subscribeToSpaceById Method"));
    std::unique_ptr<backend::RealtimeStream> rows =
        client().from(spacesTable).stream({QStringLiteral("id")}).eq(QStringLiteral("id"), spaceId).listen();
    // The filter on id leaves at most one row per list, which firstRows unwraps. These rows do not
    // pass through withMembersAndFiles, so the members and file_statuses keys are not added to
    // them.
    return firstRows(backend::liveRows(std::move(rows), until, QStringLiteral("The space was closed.")));
}

// Reads the memberships first and the profiles second, and treats their failures differently:
// without memberships there is no answer and the error is thrown, while missing profiles only cost
// the names. The result has one entry per membership row, in the order of the user ids.
QCoro::Task<QList<SpaceMember>> SpacesRepository::getMembers(QString spaceId) const
{
    // Declared before the try because the rows are needed again after it.
    QJsonArray rows;
    try {
        rows = co_await backend::readAllRows(client()
                                                 .from(membersTable)
                                                 .select(QStringLiteral("user_id,role"))
                                                 .eq(QStringLiteral("space_id"), spaceId)
                                                 .order(QStringLiteral("user_id")));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("멤버 목록 조회 오류: ") + currentErrorText());
        throw;
    }
    QStringList userIds;
    for (const QJsonValue &row : rows)
        userIds.append(idOf(row, u"user_id"));
    QHash<QString, QJsonObject> profiles;
    try {
        // Profiles found before a failure are kept. With 250 members and an error in the second
        // query, the names from the first 100 ids stay, and the other 150 members are listed as
        // unknown.
        for (const QVariantList &ids : inChunks(userIds)) {
            const QJsonArray found = co_await client()
                                         .from(usersTable)
                                         .select(QStringLiteral("id,user_name,email,avatar_url,has_avatar"))
                                         .inFilter(QStringLiteral("id"), ids);
            for (const QJsonValue &profile : found)
                profiles.insert(idOf(profile, u"id"), profile.toObject());
        }
    } catch (const std::exception &) {
        // The members are known; only their names are missing.
        printWarning(QStringLiteral("사용자 정보 조회 오류 (") + userIds.join(QStringLiteral(", ")) +
                     QStringLiteral("): ") + currentErrorText());
    }
    QList<SpaceMember> members;
    for (const QJsonValue &value : rows) {
        const JsonRow row(value.toObject(), QStringLiteral("space_members row"));
        const QString userId = row.id(u"user_id");
        const QString role = row.textOrEmpty(u"role");
        const auto profile = profiles.constFind(userId);
        // Also reached when the query succeeded but returned no profile for this user, so a member
        // is never dropped from the list.
        if (profile == profiles.constEnd()) {
            members.append(SpaceMember::unknown(userId, role));
            continue;
        }
        const JsonRow user(*profile, QStringLiteral("users row"));
        members.append({.userId = userId,
                        .role = role,
                        .userName = user.textOrEmpty(u"user_name"),
                        .email = user.textOrEmpty(u"email"),
                        .avatarUrl = user.optionalText(u"avatar_url"),
                        .hasAvatar = user.flag(u"has_avatar")});
    }
    co_return members;
}

// Has four outcomes: nothing for the owner of the space, a new row for a new member, an owner row
// left as it is, or an existing row set back to "member". The membership is looked up first, so a
// repeated call for the same user takes the update path and does not insert a second time.
QCoro::Task<void> SpacesRepository::addMember(QString spaceId, QString userId) const
{
    try {
        printLine(QStringLiteral("Repository: 멤버 추가 시도 - SpaceId: ") + spaceId +
                  QStringLiteral(", UserId: ") + userId + QStringLiteral(", Role: ") + memberRole);
        const QJsonObject space = co_await client()
                                      .from(spacesTable)
                                      .select(QStringLiteral("owner_id"))
                                      .eq(QStringLiteral("id"), spaceId)
                                      .single();
        // The owner is already named by the space's owner_id. Leaving before the insert keeps them
        // from also getting a "member" row.
        if (JsonRow(space, QStringLiteral("spaces row")).id(u"owner_id") == userId) {
            printLine(QStringLiteral("Repository: 공간 소유자는 멤버로 추가하지 않음"));
            co_return;
        }
        // No membership is a normal case here, so the look-up returns an empty optional for it.
        const std::optional<QJsonObject> existing = co_await client()
                                                        .from(membersTable)
                                                        .select(QStringLiteral("role"))
                                                        .eq(QStringLiteral("space_id"), spaceId)
                                                        .eq(QStringLiteral("user_id"), userId)
                                                        .maybeSingle();
        if (!existing) {
            printLine(QStringLiteral("Repository: 새 멤버 추가"));
            const QJsonObject row{{QStringLiteral("space_id"), spaceId},
                                  {QStringLiteral("user_id"), userId},
                                  {QStringLiteral("role"), memberRole}};
            co_await client().from(membersTable).insert(row);
        } else if (existing->value(QStringLiteral("role")).toString() == ownerRole) {
            // An owner row written by someone else stays an owner row.
            printLine(QStringLiteral("Repository: 소유자 역할은 유지"));
        } else {
            printLine(QStringLiteral("Repository: 이미 존재하는 멤버, 역할 업데이트"));
            const QJsonObject role{{QStringLiteral("role"), memberRole}};
            co_await client()
                .from(membersTable)
                .update(role)
                .eq(QStringLiteral("space_id"), spaceId)
                .eq(QStringLiteral("user_id"), userId);
        }
        printLine(QStringLiteral("Repository: 멤버 추가 완료"));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Repository: 멤버 추가 오류 - ") + currentErrorText());
        throw;
    }
}

QCoro::Task<void> SpacesRepository::removeMember(QString spaceId, QString userId) const
{
    try {
        printLine(QStringLiteral("Repository: 멤버 제거 시도 - SpaceId: ") + spaceId +
                  QStringLiteral(", UserId: ") + userId);
        // Both filters are needed: the space alone would remove all its members, the user alone
        // would remove them from all their spaces.
        co_await client()
            .from(membersTable)
            .deleteRows()
            .eq(QStringLiteral("space_id"), spaceId)
            .eq(QStringLiteral("user_id"), userId);
        printLine(QStringLiteral("✅ Repository: 멤버 제거 완료 UserId: ") + userId);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Repository: 멤버 제거 오류 - ") + currentErrorText());
        throw;
    }
}

// Writes the given columns to one space. The keys of updates are column names and are passed on as
// they are, so the caller decides which columns change.
QCoro::Task<void> SpacesRepository::updateSpace(QString spaceId, QJsonObject updates) const
{
    printLine(QStringLiteral("=== Repository updateSpace 시작 ==="));
    printLine(QStringLiteral("SpaceId: ") + spaceId);
    printLine(QStringLiteral("Updates: ") +
              QString::fromUtf8(QJsonDocument(updates).toJson(QJsonDocument::Compact)));
    // Returns before any request is made, and counts as success.
    if (updates.isEmpty()) {
        printLine(QStringLiteral("업데이트할 내용이 없음"));
        co_return;
    }
    try {
        // The select makes the update return the ids of the rows it changed, on which the test for
        // an empty answer relies.
        const QJsonArray changed = co_await client()
                                       .from(spacesTable)
                                       .update(updates)
                                       .eq(QStringLiteral("id"), spaceId)
                                       .select(QStringLiteral("id"));
        // The access rules hide a row the caller may not change: nothing changed is a failure.
        if (changed.isEmpty())
            throw AppException(QStringLiteral("공간을 찾을 수 없거나 수정할 권한이 없습니다."));
        printLine(QStringLiteral("Repository 업데이트 결과: ") +
                  QString::fromUtf8(QJsonDocument(changed).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("공간 업데이트 오류: ") + currentErrorText());
        throw;
    }
}

// Lists the newest files first, with file_id settling equal times. The rows are returned
// unconverted; the columns selected are the ones SpaceFileInfo::fromJson reads, so a field added
// there must be added here too.
QCoro::Task<QJsonArray> SpacesRepository::getSpaceFileInfos(QString spaceId) const
{
    try {
        co_return co_await backend::readAllRows(
            client()
                .from(filesTable)
                .select(QStringLiteral("file_id,file_name,file_ext,status,title,author,url"))
                .eq(QStringLiteral("space_id"), spaceId)
                .order(QStringLiteral("created_at"), {.ascending = false})
                .order(QStringLiteral("file_id")));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Repository: 공간 파일 정보 조회 오류: ") + currentErrorText());
        throw;
    }
}

// Deletes one file in four steps: look up its row, remove the stored object, delete the chunks,
// delete the row. The row goes last because a repeated call needs it to find the file and its
// chunks again. The value passed as fileNameOrId is matched against file_id only, so a plain file
// name finds no row and leads to the storage-only branch.
QCoro::Task<void> SpacesRepository::deleteSpaceFile(QString spaceId, QString storageId,
                                                    QString fileNameOrId) const
{
    printLine(QStringLiteral("=== 파일 삭제 프로세스 시작 ==="));
    printLine(QStringLiteral("SpaceId: ") + spaceId);
    printLine(QStringLiteral("StorageId: ") + storageId);
    printLine(QStringLiteral("FileNameOrId: ") + fileNameOrId);
    try {
        printLine(QStringLiteral("1. 파일 정보 조회 시작"));
        std::optional<QJsonObject> entry;
        try {
            entry = co_await client()
                        .from(filesTable)
                        .select(QStringLiteral("file_id,file_name"))
                        .eq(QStringLiteral("space_id"), spaceId)
                        .eq(QStringLiteral("file_id"), fileNameOrId)
                        .maybeSingle();
        } catch (const std::exception &) {
            // A look-up that failed says nothing about the file: taking it for "not found" would
            // remove its object and leave its row and chunks.
            printWarning(QStringLiteral("file_id로 검색 실패: ") + currentErrorText());
            // The outer handler catches this again, so a failed step is logged twice: once by
            // itself and once for the whole deletion.
            throw;
        }
        // Without a row there is no confirmed file id, so neither chunks nor rows are touched;
        // only the object under the given name is tried, and the call then ends normally.
        if (!entry) {
            printWarning(QStringLiteral("❌ 모든 방법으로 파일을 찾을 수 없음"));
            co_await _attemptStorageDelete(storageId, fileNameOrId);
            printLine(QStringLiteral("=== 파일 삭제 프로세스 완료 ==="));
            co_return;
        }
        const JsonRow row(*entry, QStringLiteral("space_files row"));
        const QString fileId = row.text(u"file_id");
        const QString fileName = row.textOrEmpty(u"file_name");
        printLine(QStringLiteral("최종 확인된 정보 - file_id: ") + fileId + QStringLiteral(", file_name: ") +
                  fileName);
        // Unlike the steps after it, this one does not stop the deletion when no path could be
        // removed: _attemptStorageDelete logs that and returns.
        co_await _attemptStorageDelete(storageId, fileNameOrId, fileId, fileName);

        // Each step that fails stops the deletion: the row stays listed, so the user sees the file
        // is still there and can delete it again.
        printLine(QStringLiteral("3. 벡터 임베딩 삭제 시작 : ") + fileId);
        // Chunks go before the row: if they outlived it, no listed entry would be left to delete
        // them by.
        try {
            co_await client()
                .from(chunksTable)
                .deleteRows()
                .eq(QStringLiteral("file_id"), fileId)
                .eq(QStringLiteral("space_id"), spaceId);
            printLine(QStringLiteral("✅ file_id로 벡터 임베딩 삭제 완료 : ") + fileId);
        } catch (const std::exception &) {
            printWarning(QStringLiteral("❌ file_id로도 벡터 삭제 실패: ") + currentErrorText());
            throw;
        }

        printLine(QStringLiteral("4. 데이터베이스에서 파일 정보 삭제 시작"));
        try {
            // The file id comes from the row found above, which was already matched to the space.
            // The select returns the deleted rows, so that an empty answer can be told from a
            // deletion.
            const QJsonArray removed = co_await client()
                                           .from(filesTable)
                                           .deleteRows()
                                           .eq(QStringLiteral("file_id"), fileId)
                                           .select(QStringLiteral("file_id"));
            // The access rules hide a row the caller may not delete: nothing deleted is a failure.
            if (removed.isEmpty())
                throw AppException(QStringLiteral("파일을 찾을 수 없거나 삭제할 권한이 없습니다."));
            printLine(QStringLiteral("✅ 데이터베이스에서 파일 정보 삭제 완료 (file_id: ") + fileId + u')');
        } catch (const std::exception &) {
            printWarning(QStringLiteral("❌ 데이터베이스 파일 정보 삭제 오류: ") + currentErrorText());
            throw;
        }
        printLine(QStringLiteral("=== 파일 삭제 프로세스 완료 ==="));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("❌ 파일 삭제 전체 오류: ") + currentErrorText());
        throw;
    }
}

// Tries the paths under which the object may be stored, one after another, until a removal does
// not throw. For the folder "s", the id "f1" given twice and the name "a.pdf", the candidates are
// "s/f1", "s/f1_a.pdf" and "s/a.pdf". Without the optional arguments only the first remains.
QCoro::Task<void> SpacesRepository::_attemptStorageDelete(QString storageId, QString fileNameOrId,
                                                          std::optional<QString> fileId,
                                                          std::optional<QString> fileName) const
{
    printLine(QStringLiteral("2. 스토리지에서 파일 삭제 시작"));
    QStringList candidates{space_file_ids::objectPath(storageId, fileNameOrId)};
    if (fileId) {
        candidates.append(space_file_ids::objectPath(storageId, *fileId));
        if (fileName)
            candidates.append(space_file_ids::objectPath(storageId, *fileId + u'_' + *fileName));
    }
    if (fileName)
        candidates.append(space_file_ids::objectPath(storageId, *fileName));
    // The caller usually found the row by the same id, which makes the first two paths equal. The
    // first of equal entries stays, so the order of attempts does not change.
    candidates.removeDuplicates();
    printLine(QStringLiteral("시도할 경로들: ") + candidates.join(QStringLiteral(", ")));
    const backend::StorageBucket files = client().storage().from(bucket);
    for (const QString &path : std::as_const(candidates)) {
        // The try sits inside the loop so that one failure costs one path only. C++ allows no
        // co_await in a catch block, so the next attempt is the next turn of the loop.
        try {
            const QStringList paths{path};
            co_await files.remove(paths);
            printLine(QStringLiteral("✅ 스토리지에서 파일 삭제 완료: ") + path);
            co_return;
        } catch (const std::exception &) {
            // The next candidate path is tried; a file left in storage is clean-up, not the user's data.
            printWarning(QStringLiteral("스토리지 삭제 실패 (") + path + QStringLiteral("): ") +
                         currentErrorText());
        }
    }
    // Reached only when every candidate threw. It stays a warning, so the caller goes on to the
    // chunks and the row.
    printWarning(QStringLiteral("⚠️ 모든 경로에서 스토리지 삭제 실패"));
}

// Deletes the rows through one backend function, then empties the space's storage folder. An error
// from the second part therefore means that files were left behind, not that the space still
// exists.
QCoro::Task<void> SpacesRepository::deleteSpace(QString spaceId) const
{
    try {
        printLine(QStringLiteral("공간 삭제 시작: ") + spaceId);
        // Read before the deletion, because the storage id is found only in the row that is about
        // to go.
        const QJsonObject row = co_await client()
                                    .from(spacesTable)
                                    .select(QStringLiteral("storage_id"))
                                    .eq(QStringLiteral("id"), spaceId)
                                    .single();
        const QString storageId = JsonRow(row, QStringLiteral("spaces row")).text(u"storage_id");
        // Rows first: when the backend refuses, the files are all still there for the rows that point
        // at them.
        const QJsonObject args{{QStringLiteral("space_id_param"), spaceId}};
        co_await client().rpc(QStringLiteral("delete_space_complete"), args);
        // An empty storage id names no folder of this space, so there is nothing that could be
        // listed and removed for it.
        if (!storageId.isEmpty())
            co_await deleteStorageFolder(storageId);
        printLine(QStringLiteral("공간 삭제 완료: ") + spaceId);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("공간 삭제 오류: ") + currentErrorText());
        throw;
    }
}

// Empties a folder page by page and calls itself for sub-folders. Removed objects drop out of the
// listing, so the offset advances only by those that stayed: 250 removable objects are read as
// pages of 100, 100 and 50, each at offset 0. If 3 of the first page stay, the second page starts
// at offset 3. Advancing by the page size instead would jump over objects that had moved up.
QCoro::Task<void> SpacesRepository::deleteStorageFolder(QString storageId) const
{
    try {
        printLine(QStringLiteral("폴더 내 파일 목록 조회: ") + storageId);
        const backend::StorageBucket files = client().storage().from(bucket);
        // Objects that would not go stay listed; the next page starts after them.
        int kept = 0;
        for (;;) {
            backend::SearchOptions page;
            page.limit = listingPage;
            page.offset = kept;
            const QList<backend::FileObject> entries = co_await files.list(storageId, page);
            printLine(QStringLiteral("발견된 파일 수: ") + QString::number(entries.size()));
            QStringList paths;
            for (const backend::FileObject &entry : entries) {
                // Listed names are relative to the folder, while removing and descending need the
                // full path.
                const QString path = storageId + u'/' + entry.name;
                // A sub-folder that cannot be emptied throws out of the recursion and ends this
                // pass too, so kept counts files only.
                if (entry.isFolder())
                    co_await deleteStorageFolder(path);
                else
                    paths.append(path);
            }
            // A page may hold nothing but folders; no removal is requested then.
            if (!paths.isEmpty()) {
                const QList<backend::FileObject> removed = co_await files.remove(paths);
                // The answer lists the objects really removed: 100 asked for and 97 returned adds
                // 3.
                kept += int(paths.size() - removed.size());
            }
            // A page that is not full is the last one. With exactly 200 removable objects a third,
            // empty page ends the loop.
            if (entries.size() < listingPage)
                break;
        }
        // Thrown only after the last page, so a file that will not go does not keep the files
        // after it from being removed.
        if (kept > 0)
            throw AppException(QString::number(kept) +
                               QStringLiteral("개의 파일을 스토리지에서 삭제하지 못했습니다."));
        printLine(QStringLiteral("스토리지 정리 완료: ") + storageId);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("스토리지 삭제 오류: ") + currentErrorText());
        throw;
    }
}

// Fetches the whole file into memory. The path comes from objectPath, the same function the
// deletion uses for its candidates, so both follow one layout.
QCoro::Task<QByteArray> SpacesRepository::downloadFile(QString storageId, QString fileId) const
{
    try {
        // Awaited inside the try; returning the task without awaiting it would let a failed
        // download pass by the handler below.
        co_return co_await client().storage().from(bucket).download(
            space_file_ids::objectPath(storageId, fileId));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("파일 다운로드 오류: ") + currentErrorText());
        throw;
    }
}

// Gives every request its client and turns a null pointer into an AppException. Coroutines ask
// again after each suspension instead of keeping the reference, as the client may have gone in the
// meantime.
backend::SupabaseClient &SpacesRepository::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

// The repository is shared by shared_ptr. Its coroutines use their object again after being
// suspended, so a caller must hold the pointer until the task has finished.
const Provider<std::shared_ptr<SpacesRepository>> spacesRepositoryProvider{[](Ref &ref) {
    return std::make_shared<SpacesRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
