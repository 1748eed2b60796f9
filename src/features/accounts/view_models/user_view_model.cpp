/*
 * Holds one user's profile as state and carries out changes to it through the user repository.
 * build() and refreshProfile() fill the state through loadProfile(). The online flag, the calendar
 * and the donation settings start from heldProfile() and go through writeHeld(), which shows a
 * change before the database has confirmed it. userProfileUpdate() writes without touching the
 * state, and toggleFollowUser() reads the profile again afterwards. The providers at the end
 * expose the view model, the follow lists and whether the signed-in user follows someone.
 */
#include "features/accounts/view_models/user_view_model.h"

#include "backend/backend_exception.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/error/notice.h"
#include "base/log/console.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"
#include "features/accounts/view_models/auth_state.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <exception>
#include <utility>

namespace hl {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An absent value becomes JSON null instead of a left-out key, so the column is still named in the
// values sent.
QJsonValue nullable(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Matches on the profile id alone, so an empty list means not following; loading and errors pass
// through unchanged.
AsyncValue<bool> followsTarget(const AsyncValue<QList<UserProfileModel>> &followed, const QString &targetId)
{
    return followed.when(
        [&targetId](const QList<UserProfileModel> &profiles) {
            return AsyncValue<bool>::data(
                std::any_of(profiles.begin(), profiles.end(),
                            [&targetId](const UserProfileModel &profile) { return profile.id == targetId; }));
        },
        [](std::exception_ptr error) { return AsyncValue<bool>::error(std::move(error)); },
        [] { return AsyncValue<bool>::loading(); });
}

// The unique rule on user names refused the write; any other failure has a cause of its own.
bool isDuplicateUserName(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const backend::BackendException &refused) {
        static const QString uniqueViolation = QStringLiteral("23505");
        static const QString column = QStringLiteral("user_name");
        // The code only says that some unique rule was broken. The column's name in the details or
        // the message ties it to the user name, so a clash on another column returns false.
        return refused.code() == uniqueViolation &&
               (refused.details().contains(column) || refused.message().contains(column));
    } catch (...) {
        return false;
    }
}

} // namespace

// Korean texts for the user: the profile was saved, the nickname is already taken, the save failed
// and should be tried again.
const QString UserViewModel::profileSavedMessage = QStringLiteral("프로필 업로드에 성공했습니다");
const QString UserViewModel::duplicateNicknameMessage =
    QStringLiteral("프로필 업로드에 실패했습니다. 중복된 닉네임은 허용되지 않습니다");
const QString UserViewModel::profileSaveFailedText =
    QStringLiteral("프로필 업로드에 실패했습니다. 다시 시도해 주세요.");

UserViewModel::UserViewModel(QString userId) : m_userId(std::move(userId))
{
}

QCoro::Task<UserProfileModel> UserViewModel::build()
{
    return loadProfile();
}

// Without a session the row is not asked for. That case and a missing row both give the empty
// profile, so the result does not tell them apart; a failed read throws.
QCoro::Task<UserProfileModel> UserViewModel::loadProfile()
{
    const auto repository = ref().read(userRepo);
    const auto authentication = ref().read(autRepo);
    if (!authentication->isLoggedIn())
        co_return UserProfileModel::empty();
    const std::optional<QJsonObject> row = co_await repository->findProfile(m_userId);
    co_return row ? UserProfileModel::fromJson(*row) : UserProfileModel::empty();
}

// A failed read ends up in the state and is not thrown, so toggleFollowUser(), which awaits this,
// still completes normally.
QCoro::Task<void> UserViewModel::refreshProfile()
{
    const auto guard = keepAlive();
    setLoading();
    try {
        setData(co_await loadProfile());
    } catch (...) {
        setError(std::current_exception());
    }
}

// Writes the row of m_userId but leaves the state alone, so the held profile shows the new values
// only after another read, such as refreshProfile().
QCoro::Task<void> UserViewModel::userProfileUpdate(std::optional<QString> avatarUrl, QString phoneNumber,
                                                   QString fullName, QString userName)
{
    const auto guard = keepAlive();
    const QJsonObject values{
        {QStringLiteral("user_name"), userName},
        {QStringLiteral("real_name"), fullName},
        {QStringLiteral("phone_number"), phoneNumber},
        {QStringLiteral("avatar_url"), nullable(avatarUrl)},
        {QStringLiteral("has_avatar"), avatarUrl != QStringLiteral("undefined")},
    };
    printLine(QStringLiteral("avatarUrl: ") + avatarUrl.value_or(QStringLiteral("null")));
    std::exception_ptr failure;
    try {
        co_await ref().read(userRepo)->updateUser(values, m_userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    printWarning(QStringLiteral("Profile update failed: ") + errorText(failure));
    if (isDuplicateUserName(failure))
        throw NoticedFailure(Notice::failure(duplicateNicknameMessage), nullptr);
    throw NoticedFailure(Notice::failure(profileSaveFailedText), failure);
}

QCoro::Task<QString> UserViewModel::uploadAvatar(QString filePath)
{
    const auto guard = keepAlive();
    co_return co_await ref().read(userRepo)->uploadAvatar(std::move(filePath), m_userId);
}

QCoro::Task<QByteArray> UserViewModel::loadAvatar(QUrl url)
{
    const auto guard = keepAlive();
    co_return co_await ref().read(userRepo)->downloadAvatar(std::move(url));
}

QCoro::Task<void> UserViewModel::goOnline()
{
    const auto guard = keepAlive();
    co_await setOnlineStatus(true);
}

QCoro::Task<void> UserViewModel::goOffline()
{
    const auto guard = keepAlive();
    co_await setOnlineStatus(false);
}

// Returns quietly when no profile is held yet, and with a warning when the row is missing.
// Failures do not reach the caller: those before the write are put in the state here, those of the
// write by writeHeld().
QCoro::Task<void> UserViewModel::setOnlineStatus(bool online)
{
    const auto guard = keepAlive();
    printLine(QStringLiteral("Update is Online State..") + boolText(online));
    const QString failureLine = QStringLiteral("Error updating online status: ");
    std::optional<UserProfileModel> held;
    bool exists = false;
    try {
        held = heldProfile();
        if (!held)
            co_return;
        // The held profile can be the empty one that loadProfile() gives for a missing row, so the
        // row is looked up before the write.
        exists = co_await ref().read(userRepo)->userExists(held->id);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(failureLine + errorText(failure));
        setError(failure);
        co_return;
    }
    if (!exists) {
        printWarning(QStringLiteral("User does not exist in the database"));
        co_return;
    }
    try {
        const QJsonObject values{{QStringLiteral("is_online"), online}};
        const UserProfileModel changed = held->copyWith({.isOnline = online});
        co_await writeHeld(*held, changed, values);
    } catch (...) {
        // writeHeld has put the flag back and recorded the error.
        printWarning(failureLine + errorText(std::current_exception()));
    }
}

QCoro::Task<void> UserViewModel::toggleFollowUser(QString targetUserId)
{
    const auto guard = keepAlive();
    const auto repository = ref().read(userRepo);
    try {
        // The repository's answer decides the direction, not a follow list held here: following
        // leads to an unfollow, anything else to a follow.
        if (co_await repository->isFollowing(targetUserId)) {
            printLine(QStringLiteral("팔로우 취소를 시도합니다."));
            co_await repository->unFollowUser(targetUserId);
        } else {
            printLine(QStringLiteral("팔로우를 시도합니다."));
            co_await repository->followUser(targetUserId);
        }
    } catch (...) {
        setError(std::current_exception());
        throw;
    }
    // Reached only after a successful change. The profile read again is that of m_userId, not of
    // targetUserId.
    co_await refreshProfile();
}

QCoro::Task<void> UserViewModel::updateGoogleCalendarStatus(bool enabled, std::optional<QString> refreshToken)
{
    const auto guard = keepAlive();
    const std::optional<UserProfileModel> held = heldProfile();
    if (!held)
        co_return;
    // A missing token clears the stored one.
    const QJsonObject values{
        {QStringLiteral("has_google_calendar_enabled"), enabled},
        {QStringLiteral("google_calendar_refresh_token"), nullable(refreshToken)},
    };
    const UserProfileModel changed =
        held->copyWith({.hasGoogleCalendarEnabled = enabled, .googleRefreshToken = refreshToken});
    co_await writeHeld(*held, changed, values);
}

QCoro::Task<void> UserViewModel::updateDonationSettings(std::optional<QString> accountName, bool enabled)
{
    const auto guard = keepAlive();
    std::optional<UserProfileModel> held;
    try {
        held = heldProfile();
    } catch (...) {
        // The error heldProfile() throws is recorded as well as passed on, so the page sees it in
        // the state too.
        setError(std::current_exception());
        throw;
    }
    if (!held)
        co_return;
    const QJsonObject values{
        {QStringLiteral("has_buy_me_a_coffee"), enabled},
        {QStringLiteral("buy_me_a_coffee_name"), nullable(accountName)},
    };
    const UserProfileModel changed =
        held->copyWith({.hasBuyMeACoffee = enabled, .buyMeACoffeeName = accountName});
    co_await writeHeld(*held, changed, values);
}

// Shows `changed` at once, then sends `values`; on failure it puts `held` back, records the error
// and throws it. Going online from isOnline false, for example, shows true during the write and
// false again if the write fails. `changed` and `values` must describe the same change, since
// nothing is read back after a success. The parameters are taken by value because they are used
// across the suspension.
QCoro::Task<void> UserViewModel::writeHeld(UserProfileModel held, UserProfileModel changed,
                                           QJsonObject values)
{
    setData(std::move(changed));
    std::exception_ptr failure;
    try {
        co_await ref().read(userRepo)->updateUser(values, held.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    setData(std::move(held));
    // Must follow the setData() above: in the other order the state would end as plain data, not
    // as the failure.
    setError(failure);
    std::rethrow_exception(failure);
}

// A value wins over an error, so a state with both still gives its profile. An error alone is
// thrown, and with neither, as during the first load, the result is empty.
std::optional<UserProfileModel> UserViewModel::heldProfile() const
{
    if (state().hasValue())
        return state().value();
    if (state().hasError())
        std::rethrow_exception(state().error());
    return std::nullopt;
}

const NotifierProviderFamily<UserViewModel, QString> usersProvider;

const ProviderFamily<AsyncValue<UserProfileModel>, QString> userProfileProvider{[](Ref &ref, QString userId) {
    return ref.watch(usersProvider(userId));
}};

const StreamProviderFamily<QList<UserProfileModel>, QString> followUserStreamProvider{
    [](Ref &ref, QString userId) { return ref.read(userRepo)->fetchFollowUser(userId, ref.lifetime()); },
    Disposal::AutoDispose};

const ProviderFamily<AsyncValue<bool>, QString> isFollowingProvider{
    [](Ref &ref, QString targetId) {
        try {
            const std::optional<backend::User> user = ref.watch(authStateProvider).value();
            if (!user)
                throw AppException(QStringLiteral("Nobody is signed in."));
            // The stream watched is the signed-in user's, not the target's; followsTarget() looks
            // for the target's id in it.
            return ref.watch(select(followUserStreamProvider(user->id()),
                                    [targetId](const AsyncValue<QList<UserProfileModel>> &followed) {
                                        return followsTarget(followed, targetId);
                                    }));
        } catch (...) {
            return AsyncValue<bool>::error(std::current_exception());
        }
    },
    Disposal::AutoDispose};

} // namespace hl
