#include "features/accounts/view_models/user_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <exception>

namespace hl {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QJsonValue nullable(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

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

} // namespace

UserViewModel::UserViewModel(QString userId) : m_userId(std::move(userId))
{
}

QCoro::Task<UserProfileModel> UserViewModel::build()
{
    return loadProfile();
}

QCoro::Task<UserProfileModel> UserViewModel::loadProfile()
{
    const auto repository = ref().read(userRepo);
    const auto authentication = ref().read(autRepo);
    if (!authentication->isLoggedIn())
        co_return UserProfileModel::empty();
    const std::optional<QJsonObject> row = co_await repository->findProfile(m_userId);
    co_return row ? UserProfileModel::fromJson(*row) : UserProfileModel::empty();
}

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

QCoro::Task<void> UserViewModel::userProfileUpdate(std::optional<QString> avatarUrl, MessageSink context,
                                                   QString phoneNumber, QString fullName, QString userName)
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
    co_await ref().read(userRepo)->updateUser(values, m_userId, std::move(context));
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

QCoro::Task<void> UserViewModel::setOnlineStatus(bool online)
{
    printLine(QStringLiteral("Update is Online State..") + boolText(online));
    try {
        const std::optional<UserProfileModel> held = heldProfile();
        if (!held)
            co_return;
        const auto repository = ref().read(userRepo);
        if (!co_await repository->userExists(held->id)) {
            printLine(QStringLiteral("User does not exist in the database"));
            co_return;
        }
        setData(held->copyWith({.isOnline = online}));
        const QJsonObject values{{QStringLiteral("is_online"), online}};
        co_await repository->updateUser(values, held->id);
    } catch (...) {
        printLine(QStringLiteral("Error updating online status: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> UserViewModel::createUserProfile(backend::User user, QString name)
{
    const auto guard = keepAlive();
    printLine(QStringLiteral("UserProfile 생성을 시도합니다. in User_view_model"));
    setLoading();
    const UserProfileModel profile = UserProfileModel::newAccount(user.id(), user.email(), name);
    try {
        co_await ref().read(userRepo)->createUserRepo(profile);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printLine(QStringLiteral("Create User Profile Error: ") + errorText(failure));
        setError(failure);
        throw;
    }
    setData(profile);
    printLine(QStringLiteral("User profile created successfully"));
}

QCoro::Task<void> UserViewModel::toggleFollowUser(QString targetUserId)
{
    const auto guard = keepAlive();
    const auto repository = ref().read(userRepo);
    if (co_await repository->isFollowing(targetUserId)) {
        printLine(QStringLiteral("팔로우 취소를 시도합니다."));
        co_await repository->unFollowUser(targetUserId);
    } else {
        printLine(QStringLiteral("팔로우를 시도합니다."));
        co_await repository->followUser(targetUserId);
    }
    co_await refreshProfile();
}

QCoro::Task<void> UserViewModel::updateGoogleCalendarStatus(bool enabled, std::optional<QString> refreshToken)
{
    const auto guard = keepAlive();
    const std::optional<UserProfileModel> held = heldProfile();
    if (!held)
        co_return;
    setData(held->copyWith({.hasGoogleCalendarEnabled = enabled, .googleRefreshToken = refreshToken}));
    // A missing token clears the stored one.
    const QJsonObject values{
        {QStringLiteral("has_google_calendar_enabled"), enabled},
        {QStringLiteral("google_calendar_refresh_token"), nullable(refreshToken)},
    };
    co_await ref().read(userRepo)->updateUser(values, held->id);
}

QCoro::Task<void> UserViewModel::updateMessageLock(bool locked, qint64 pin)
{
    const auto guard = keepAlive();
    const std::optional<UserProfileModel> held = heldProfile();
    if (!held)
        co_return;
    setData(held->copyWith({.hasMessageLock = locked, .messageLockNumber = pin}));
    const QJsonObject values{
        {QStringLiteral("has_message_lock"), locked},
        {QStringLiteral("message_lock_number"), pin},
    };
    co_await ref().read(userRepo)->updateUser(values, held->id);
}

QCoro::Task<void> UserViewModel::updateDonationSettings(std::optional<QString> accountName, bool enabled)
{
    const auto guard = keepAlive();
    try {
        const std::optional<UserProfileModel> held = heldProfile();
        if (!held)
            co_return;
        setData(held->copyWith({.hasBuyMeACoffee = enabled, .buyMeACoffeeName = accountName}));
        const QJsonObject values{
            {QStringLiteral("has_buy_me_a_coffee"), enabled},
            {QStringLiteral("buy_me_a_coffee_name"), nullable(accountName)},
        };
        co_await ref().read(userRepo)->updateUser(values, held->id);
    } catch (...) {
        setError(std::current_exception());
        throw;
    }
}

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
