#pragma once

#include "base/state/provider.h"
#include "features/accounts/models/user_profile_model.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The `users` profiles, their pictures in the `avatars` bucket, the follow edges of `user_follows`
// and account deletion. Only the signed-in user's own row is read whole; other users' rows are read
// without the secret columns. Every failure reaches the caller.
class UserRepository
{
public:
    explicit UserRepository(backend::SupabaseClient &client);

    // The row of that id, or none.
    QCoro::Task<std::optional<QJsonObject>> findProfile(QString userId) const;
    QCoro::Task<bool> userExists(QString userId) const;
    // Whether a profile has exactly this user name; asked before the account exists, signed out.
    QCoro::Task<bool> isUserNameTaken(QString userName) const;
    // Writes the columns of that user's row. A write that changes no row (no such row, or one the
    // caller may not change) fails too.
    QCoro::Task<void> updateUser(QJsonObject values, QString userId) const;
    // Deletes the account and its data through the backend's "deleteUser" function.
    QCoro::Task<void> deleteUser(QString userId) const;

    // Stores the picture file as the user's one avatar object, replacing an earlier one; gives its
    // public address.
    QCoro::Task<QString> uploadAvatar(QString filePath, QString userId) const;
    // The picture stored at a profile's avatar address.
    QCoro::Task<QByteArray> downloadAvatar(QUrl url) const;

    // Whether the signed-in user follows the target. Follow operations print their failure, then
    // pass it on.
    QCoro::Task<bool> isFollowing(QString targetUserId) const;
    QCoro::Task<void> followUser(QString targetUserId) const;
    QCoro::Task<void> unFollowUser(QString targetUserId) const;
    // The profiles the user follows, again after every change of the follow edges. Followed users
    // without a row are left out. Ends when `until` is destroyed; a lookup failure or a refused
    // stream ends it with that error.
    QCoro::AsyncGenerator<QList<UserProfileModel>> fetchFollowUser(QString userId,
                                                                   QObject *until = nullptr) const;

    // Every profile, in the backend's order.
    QCoro::Task<QList<UserProfileModel>> fetchAllUser() const;

private:
    backend::SupabaseClient &client() const;
    QString signedInUserId() const;
    // Follow edges always belong to the signed-in user: without one there is nothing to ask or write.
    QString requiredSignedInUserId() const;

    QPointer<backend::SupabaseClient> m_client;
};

// The one UserRepository, over the container's backend client.
extern const Provider<std::shared_ptr<UserRepository>> userRepo;

} // namespace hl
