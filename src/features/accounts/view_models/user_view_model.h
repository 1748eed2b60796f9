#pragma once

#include "base/state/async_notifier.h"
#include "base/state/provider.h"
#include "features/accounts/models/user_profile_model.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace hl {

// The profile of one user id and the operations on it. Its state changes only through these
// operations (pages refresh it after an edit); it does not follow the table's live changes.
//
// A write that changes the held profile at once puts it back when the write fails, and the failure
// becomes the state's error: the profile never shows a change the backend did not make.
class UserViewModel : public AsyncNotifier<UserProfileModel>
{
public:
    static const QString profileSavedMessage;
    static const QString duplicateNicknameMessage;
    static const QString profileSaveFailedText;

    explicit UserViewModel(QString userId);

    const QString &userId() const { return m_userId; }

    // Loads the profile again; a failure becomes the state's error, never the caller's.
    QCoro::Task<void> refreshProfile();
    // Saves the edit dialog's fields; the state is left as it was (the caller refreshes it). A failure
    // is thrown as a NoticedFailure whose notice is what the user is told: duplicateNicknameMessage when
    // another profile has the user name, else profileSaveFailedText with the failure as its cause (whose
    // detail the log has already).
    QCoro::Task<void> userProfileUpdate(std::optional<QString> avatarUrl, QString phoneNumber,
                                        QString fullName, QString userName);
    // Stores the picked picture as this user's avatar and gives its public address.
    QCoro::Task<QString> uploadAvatar(QString filePath);
    // The picture at a stored avatar address.
    QCoro::Task<QByteArray> loadAvatar(QUrl url);

    QCoro::Task<void> goOnline();
    QCoro::Task<void> goOffline();
    // Sets the presence flag of the held profile. A failure is printed and becomes the state's error;
    // it does not reach the caller, whose own road (signing in or out) goes on.
    QCoro::Task<void> setOnlineStatus(bool online);

    // Follows the target, or stops following it; then reloads the profile. A failure becomes the
    // state's error and is thrown, and nothing is reloaded.
    QCoro::Task<void> toggleFollowUser(QString targetUserId);

    // These two change the held profile at once, and are thrown their write's failure. (The message
    // lock is set through MessageLockRepository: its PIN is never written to the profile.)
    QCoro::Task<void> updateGoogleCalendarStatus(bool enabled, std::optional<QString> refreshToken);
    QCoro::Task<void> updateDonationSettings(std::optional<QString> accountName, bool enabled);

protected:
    QCoro::Task<UserProfileModel> build() override;

private:
    QCoro::Task<UserProfileModel> loadProfile();
    // The profile the state holds: none while loading without an earlier value; the state's error is
    // thrown when it failed without one.
    std::optional<UserProfileModel> heldProfile() const;
    // Shows `changed` at once and writes `values` to the held profile's row; on failure shows `held`
    // again, sets the error and throws it.
    QCoro::Task<void> writeHeld(UserProfileModel held, UserProfileModel changed, QJsonObject values);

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
