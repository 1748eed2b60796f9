#pragma once

#include "base/state/provider.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/accounts/repo/message_sink.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The `users` profiles, the follow edges of `user_follows` and account deletion. Only the signed-in
// user's own row is read whole; other users' rows are read without the secret columns.
class UserRepository
{
public:
    static const QString profileSavedMessage;
    static const QString profileSaveFailedMessage;

    explicit UserRepository(backend::SupabaseClient &client);

    // The row of that id, or none.
    QCoro::Task<std::optional<QJsonObject>> findProfile(QString userId) const;
    QCoro::Task<bool> userExists(QString userId) const;
    QCoro::Task<void> createUserRepo(UserProfileModel profile) const;
    // Never fails: with a sink the outcome is reported there, without one a failure is dropped.
    QCoro::Task<void> updateUser(QJsonObject values, QString userId, MessageSink context = {}) const;
    // Deletes the account and its data through the backend's "deleteUser" function.
    QCoro::Task<void> deleteUser(QString userId) const;

    // Whether the signed-in user follows the target; false (printed) on any failure.
    QCoro::Task<bool> isFollowing(QString targetUserId) const;
    // Failures are printed, not passed on.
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

    QPointer<backend::SupabaseClient> m_client;
};

// The one UserRepository, over the container's backend client.
extern const Provider<std::shared_ptr<UserRepository>> userRepo;

} // namespace hl
