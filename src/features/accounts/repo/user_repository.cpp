/*
 * Reads and writes profile rows, avatar objects and follow edges through the backend client, as
 * coroutines that wait for its answers. Which columns a single profile read asks for depends on
 * whether the row belongs to the signed-in user, whose id is taken from the auth client at each
 * call. Follow writes use that same id as the follower. The live follow list reacts to edge
 * changes and looks the profiles up again through findProfile, so the column choice holds there
 * too.
 */
#include "features/accounts/repo/user_repository.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/backend_exception.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/rest/all_rows.h"
#include "backend/rest/maybe_single_query.h"
#include "backend/storage/storage_bucket.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/io/file_work.h"
#include "base/log/console.h"
#include "features/accounts/models/user_columns.h"

#include <QJsonArray>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoroNetworkReply>

#include <exception>

namespace hl {

using backend::BackendException;
using backend::RealtimeStream;

namespace {

const QString usersTable = QStringLiteral("users");
const QString followsTable = QStringLiteral("user_follows");
const QString avatarBucket = QStringLiteral("avatars");
// The transfer is aborted when no bytes move for this long (15 seconds); a slow but steady
// download may take longer in total.
constexpr int avatarDownloadLimitMs = 15000;

// Works only inside a catch block: elsewhere std::current_exception() is null and there is no
// error to describe.
QString currentErrorText()
{
    return errorText(std::current_exception());
}

// Takes the repository by value, so the generator does not depend on the object that made it; the
// copy carries the same guarded client pointer. Each edge list gives one complete profile list in
// edge order: edges to A, B and C, where B has no row, yield A and C.
QCoro::AsyncGenerator<QList<UserProfileModel>> followedProfiles(UserRepository repository,
                                                                QCoro::AsyncGenerator<QJsonArray> edgeLists)
{
    auto it = co_await edgeLists.begin();
    while (it != edgeLists.end()) {
        QList<UserProfileModel> profiles;
        for (const QJsonValue &edge : *it) {
            const QString followed = edge.toObject().value(QStringLiteral("following_id")).toString();
            // The lookups run one after another, and the next edge list is taken only after the
            // consumer has asked for more. An edge without a text id gives an empty string, which
            // findProfile answers with none.
            if (const std::optional<QJsonObject> row = co_await repository.findProfile(followed))
                profiles.append(UserProfileModel::fromJson(*row));
        }
        co_yield profiles;
        co_await ++it;
    }
}

} // namespace

UserRepository::UserRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::Task<std::optional<QJsonObject>> UserRepository::findProfile(QString userId) const
{
    // This must come before the own-row test: with nobody signed in signedInUserId() is empty too,
    // so an empty id would count as the own row.
    if (userId.isEmpty())
        co_return std::nullopt;
    // Signed in as u1, asking for u1 selects all columns and asking for u2 only the public ones;
    // signed out, every id gets the public ones.
    const bool ownRow = userId == signedInUserId();
    const QString columns = ownRow ? QStringLiteral("*") : user_columns::publicSelection();
    co_return co_await client()
        .from(usersTable)
        .select(columns)
        .eq(QStringLiteral("id"), userId)
        .maybeSingle();
}

QCoro::Task<bool> UserRepository::userExists(QString userId) const
{
    // The empty profile's id: no row has it, and the id column would refuse to compare with it.
    if (userId.isEmpty())
        co_return false;
    const QJsonArray rows =
        co_await client().from(usersTable).select(QStringLiteral("id")).eq(QStringLiteral("id"), userId);
    co_return !rows.isEmpty();
}

QCoro::Task<bool> UserRepository::isUserNameTaken(QString userName) const
{
    // Only whether some row matches counts, so one id is enough for the answer.
    const QJsonArray rows = co_await client()
                                .from(usersTable)
                                .select(QStringLiteral("id"))
                                .eq(QStringLiteral("user_name"), userName)
                                .limit(1);
    co_return !rows.isEmpty();
}

QCoro::Task<void> UserRepository::updateUser(QJsonObject values, QString userId) const
{
    printLine(QStringLiteral("Trying update Users State"));
    // The written rows come back, so a write that row-level security (or a missing row) turned into
    // no change at all is told apart from a real one.
    const QJsonArray written = co_await client()
                                   .from(usersTable)
                                   .update(values)
                                   .eq(QStringLiteral("id"), userId)
                                   .select(QStringLiteral("id"));
    if (written.isEmpty())
        throw AppException(
            QStringLiteral("The profile was not changed: no row of this user may be written."));
}

QCoro::Task<QString> UserRepository::uploadAvatar(QString filePath, QString userId) const
{
    QCoro::Task<FileReadResult> reading = readWholeFileOffThread(filePath);
    const FileReadResult read = co_await std::move(reading);
    // Failing here, before the upload, leaves an already stored picture as it was.
    if (!read.ok())
        throw AppException(QStringLiteral("The picture cannot be read: ") + read.errorString);
    // Refers into `read`, which lives in the coroutine frame and so stays valid while the upload
    // is awaited.
    const QByteArray &content = read.bytes;
    // The name depends on the user id alone: u1 gives avatar_u1 for each upload, which is what
    // keeps a user at one object.
    const QString objectName = QStringLiteral("avatar_") + userId;
    const backend::StorageBucket bucket = client().storage().from(avatarBucket);
    backend::FileOptions options;
    // The object name has no extension, so the type comes from the picked file.
    options.contentType = QMimeDatabase().mimeTypeForFileNameAndData(filePath, content).name();
    options.cacheControl = QStringLiteral("3600");
    // Without this a second upload would meet the existing object of the same name and be refused.
    options.upsert = true;
    co_await bucket.upload(objectName, content, options);
    // Only the address is returned; the profile row is not touched, so the caller has to store it,
    // for example through updateUser.
    co_return bucket.getPublicUrl(objectName);
}

QCoro::Task<QByteArray> UserRepository::downloadAvatar(QUrl url) const
{
    // Another user writes the address: only a web address, never a file of this machine.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        throw AppException(QStringLiteral("The picture address is not a web address: ") +
                           url.toDisplayString());
    QNetworkRequest request(url);
    request.setTransferTimeout(avatarDownloadLimitMs);
    // The reply can be destroyed during the wait, together with its network manager for instance;
    // the QPointer makes that visible as null afterwards.
    const QPointer<QNetworkReply> reply = client().network()->get(request);
    co_await reply.data();
    if (!reply)
        throw AppException(QStringLiteral("The picture download was cancelled."));
    // Deletion waits for the event loop, and no await follows, so the error and the body can still
    // be read below. Scheduling it first releases the reply on the throwing path as well.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        throw AppException(QStringLiteral("The picture could not be loaded: ") + reply->errorString());
    co_return reply->readAll();
}

QCoro::Task<void> UserRepository::deleteUser(QString userId) const
{
    try {
        // The inner try turns a refusal by the function into a readable AppException; the outer
        // one logs whatever leaves it, that exception included, and passes it on.
        try {
            const QJsonObject body{{QStringLiteral("userId"), userId}};
            co_await client().functions().invoke(QStringLiteral("deleteUser"), body);
        } catch (const BackendException &refused) {
            // A status other than success: the function's own answer says why.
            if (refused.isNetworkFailure())
                throw;
            throw AppException(QStringLiteral("Failed to delete user: ") + refused.details());
        }
        printLine(QStringLiteral("User and related data deleted successfully"));
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Failed to delete user: ") + currentErrorText());
        throw;
    }
}

QCoro::Task<bool> UserRepository::isFollowing(QString targetUserId) const
{
    try {
        // Asked inside the try, so a missing sign-in is logged like a failed request.
        const QString followerId = requiredSignedInUserId();
        const std::optional<QJsonObject> edge = co_await client()
                                                    .from(followsTable)
                                                    .select(QStringLiteral("id"))
                                                    .eq(QStringLiteral("follower_id"), followerId)
                                                    .eq(QStringLiteral("following_id"), targetUserId)
                                                    .maybeSingle();
        // False means the backend answered and found no edge; a failed request throws instead.
        co_return edge.has_value();
    } catch (const std::exception &) {
        printWarning(QStringLiteral("팔로우 상태 확인에 실패했습니다: ") + currentErrorText());
        throw;
    }
}

QCoro::Task<void> UserRepository::followUser(QString targetUserId) const
{
    try {
        // The caller chooses only the target; the follower is the signed-in user.
        const QJsonObject edge{
            {QStringLiteral("follower_id"), requiredSignedInUserId()},
            {QStringLiteral("following_id"), targetUserId},
        };
        co_await client().from(followsTable).insert(edge);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("Follow 실패 : ") + currentErrorText());
        throw;
    }
}

QCoro::Task<void> UserRepository::unFollowUser(QString targetUserId) const
{
    try {
        // Both filters are needed: with the follower alone, every edge of the signed-in user would
        // be deleted. Unlike in updateUser, the number of rows changed is not looked at.
        co_await client()
            .from(followsTable)
            .deleteRows()
            .eq(QStringLiteral("follower_id"), requiredSignedInUserId())
            .eq(QStringLiteral("following_id"), targetUserId);
    } catch (const std::exception &) {
        printWarning(QStringLiteral("팔로우 취소에 실패했습니다 : ") + currentErrorText());
        throw;
    }
}

QCoro::AsyncGenerator<QList<UserProfileModel>> UserRepository::fetchFollowUser(QString userId,
                                                                               QObject *until) const
{
    // The stream is opened at the call, not at the first iteration, because this method is no
    // coroutine; a missing client therefore throws here directly. Ownership of the stream then
    // moves into liveRows.
    std::unique_ptr<RealtimeStream> edges = client()
                                                .from(followsTable)
                                                .stream({QStringLiteral("id")})
                                                .eq(QStringLiteral("follower_id"), userId)
                                                .listen();
    return followedProfiles(
        *this, backend::liveRows(std::move(edges), until, QStringLiteral("The follow list was closed.")));
}

QCoro::Task<QList<UserProfileModel>> UserRepository::fetchAllUser() const
{
    printLine(QStringLiteral("All User! Fetch!!!!"));
    // Taken once before the wait, so all rows are compared with the same id even if the sign-in
    // changes meanwhile. Signed out it is empty, and the secret columns are dropped from each row
    // that has an id.
    const QString ownId = signedInUserId();
    // The id breaks ties between equal user names, which keeps the order the same from one request
    // to the next.
    const QJsonArray rows = co_await backend::readAllRows(
        client().from(usersTable).select().order(QStringLiteral("user_name")).order(QStringLiteral("id")));
    QList<UserProfileModel> profiles;
    for (const QJsonValue &value : rows) {
        QJsonObject row = value.toObject();
        // The backend masks other users' secrets; dropping them here too keeps that true for any backend.
        if (row.value(QStringLiteral("id")).toString() != ownId) {
            // The model reads a removed key as the field's default, so the row still converts.
            for (const QString &column : user_columns::secret())
                row.remove(column);
        }
        profiles.append(UserProfileModel::fromJson(row));
    }
    co_return profiles;
}

backend::SupabaseClient &UserRepository::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

// An empty result stands for "nobody is signed in"; callers that need a user go through
// requiredSignedInUserId() instead.
QString UserRepository::signedInUserId() const
{
    const std::optional<backend::User> user = client().auth().currentUser();
    return user ? user->id() : QString();
}

QString UserRepository::requiredSignedInUserId() const
{
    const QString userId = signedInUserId();
    if (userId.isEmpty())
        throw AppException(QStringLiteral("Nobody is signed in."));
    return userId;
}

const Provider<std::shared_ptr<UserRepository>> userRepo{[](Ref &ref) {
    return std::make_shared<UserRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
