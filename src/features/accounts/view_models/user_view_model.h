#pragma once

#include "backend/auth/user.h"
#include "base/state/async_notifier.h"
#include "base/state/provider.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/accounts/repo/message_sink.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

// The profile of one user id and the operations on it. Its state changes only through these
// operations (pages refresh it after an edit); it does not follow the table's live changes.
class UserViewModel : public AsyncNotifier<UserProfileModel>
{
public:
    explicit UserViewModel(QString userId);

    const QString &userId() const { return m_userId; }

    // Loads the profile again; a failure becomes the state's error, never the caller's.
    QCoro::Task<void> refreshProfile();
    // Saves the edit dialog's fields; the outcome goes to `context`. The state is left as it was.
    QCoro::Task<void> userProfileUpdate(std::optional<QString> avatarUrl, MessageSink context,
                                        QString phoneNumber, QString fullName, QString userName);

    QCoro::Task<void> goOnline();
    QCoro::Task<void> goOffline();
    // Sets the presence flag of the held profile; failures are printed, not passed on.
    QCoro::Task<void> setOnlineStatus(bool online);

    // Writes the new account's row. The state becomes the profile, or the error, which is also
    // thrown: a sign-up must never look successful when its profile row was not created.
    QCoro::Task<void> createUserProfile(backend::User user, QString name);
    QCoro::Task<void> toggleFollowUser(QString targetUserId);

    QCoro::Task<void> updateGoogleCalendarStatus(bool enabled, std::optional<QString> refreshToken);
    QCoro::Task<void> updateMessageLock(bool locked, qint64 pin);
    // A failure becomes the state's error and is thrown.
    QCoro::Task<void> updateDonationSettings(std::optional<QString> accountName, bool enabled);

protected:
    QCoro::Task<UserProfileModel> build() override;

private:
    QCoro::Task<UserProfileModel> loadProfile();
    // The profile the state holds: none while loading without an earlier value; the state's error is
    // thrown when it failed without one.
    std::optional<UserProfileModel> heldProfile() const;

    QString m_userId;
};

// One UserViewModel per user id, kept for the life of the container.
extern const NotifierProviderFamily<UserViewModel, QString> usersProvider;

// The asynchronous profile of usersProvider for that id, passed through.
extern const ProviderFamily<AsyncValue<UserProfileModel>, QString> userProfileProvider;

// The profiles the user follows, again after every change; released when nobody watches it.
extern const StreamProviderFamily<QList<UserProfileModel>, QString> followUserStreamProvider;

// Whether the signed-in user follows the target, from the signed-in user's follow list; an error
// while nobody is signed in. Released when nobody watches it.
extern const ProviderFamily<AsyncValue<bool>, QString> isFollowingProvider;

} // namespace hl
