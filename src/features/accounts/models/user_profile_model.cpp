#include "features/accounts/models/user_profile_model.h"

#include "base/error/app_exception.h"

#include <QJsonValue>

#include <cmath>

namespace hl {

namespace {

const QString undefinedKey = QStringLiteral("undefined");

[[noreturn]] void wrongKind(const QString &column, const QString &expected)
{
    throw AppException(QStringLiteral("The users row's ") + column + QStringLiteral(" is not ") + expected +
                       QLatin1Char('.'));
}

// Absent and null read alike, as both mean "no value" to the row's writers.
bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

QString text(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    if (isMissing(value))
        return {};
    if (!value.isString())
        wrongKind(column, QStringLiteral("a text"));
    return value.toString();
}

std::optional<QString> nullableText(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    if (isMissing(value))
        return std::nullopt;
    if (!value.isString())
        wrongKind(column, QStringLiteral("a text"));
    return value.toString();
}

bool flag(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    if (isMissing(value))
        return false;
    if (!value.isBool())
        wrongKind(column, QStringLiteral("a boolean"));
    return value.toBool();
}

std::optional<qint64> nullableInteger(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    if (isMissing(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number)
        wrongKind(column, QStringLiteral("an integer"));
    return value.toInteger();
}

QJsonValue json(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue json(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

const QString UserProfileModel::placeholderEmail = QStringLiteral("no-email@orvendal.invalid");

UserProfileModel UserProfileModel::fromJson(const QJsonObject &row)
{
    UserProfileModel profile;
    profile.id = text(row, QStringLiteral("id"));
    profile.email = text(row, QStringLiteral("email"));
    profile.userName = text(row, QStringLiteral("user_name"));
    profile.realName = nullableText(row, QStringLiteral("real_name"));
    profile.phoneNumber = nullableText(row, QStringLiteral("phone_number"));
    profile.hasAvatar = flag(row, QStringLiteral("has_avatar"));
    profile.avatarUrl = nullableText(row, QStringLiteral("avatar_url"));
    profile.hasMessageLock = flag(row, QStringLiteral("has_message_lock"));
    profile.messageLockNumber = nullableInteger(row, QStringLiteral("message_lock_number"));
    profile.hasOpenaiKey = flag(row, QStringLiteral("has_openai_key"));
    profile.openaiApiKey = nullableText(row, QStringLiteral("openai_api_key"));
    profile.hasAnthropicKey = flag(row, QStringLiteral("has_anthropic_key"));
    profile.anthropicApiKey = nullableText(row, QStringLiteral("anthropic_api_key"));
    profile.hasGeminiKey = flag(row, QStringLiteral("has_gemini_key"));
    profile.geminiApiKey = nullableText(row, QStringLiteral("gemini_api_key"));
    profile.hasGrokKey = flag(row, QStringLiteral("has_grok_key"));
    profile.grokApiKey = nullableText(row, QStringLiteral("grok_api_key"));
    profile.hasOpenrouterKey = flag(row, QStringLiteral("has_openrouter_key"));
    profile.openrouterApiKey = nullableText(row, QStringLiteral("openrouter_api_key"));
    profile.isOnline = flag(row, QStringLiteral("is_online"));
    profile.hasGoogleCalendarEnabled = flag(row, QStringLiteral("has_google_calendar_enabled"));
    profile.googleRefreshToken = nullableText(row, QStringLiteral("google_calendar_refresh_token"));
    profile.hasBuyMeACoffee = flag(row, QStringLiteral("has_buy_me_a_coffee"));
    profile.buyMeACoffeeName = nullableText(row, QStringLiteral("buy_me_a_coffee_name"));
    return profile;
}

UserProfileModel UserProfileModel::empty()
{
    UserProfileModel profile;
    profile.realName = QString();
    profile.phoneNumber = QString();
    profile.avatarUrl = QString();
    profile.messageLockNumber = 0;
    profile.openaiApiKey = QString();
    profile.anthropicApiKey = QString();
    profile.geminiApiKey = QString();
    profile.grokApiKey = QString();
    profile.openrouterApiKey = QString();
    profile.googleRefreshToken = QString();
    profile.buyMeACoffeeName = QString();
    return profile;
}

UserProfileModel UserProfileModel::newAccount(const QString &id, const QString &email,
                                              const QString &userName)
{
    UserProfileModel profile;
    profile.id = id;
    profile.email = email.isEmpty() ? placeholderEmail : email;
    profile.userName = userName;
    profile.realName = QString();
    profile.phoneNumber = QString();
    profile.avatarUrl = undefinedKey;
    profile.messageLockNumber = 0;
    profile.openaiApiKey = undefinedKey;
    profile.anthropicApiKey = undefinedKey;
    profile.geminiApiKey = undefinedKey;
    profile.grokApiKey = undefinedKey;
    profile.openrouterApiKey = undefinedKey;
    // A new account starts signed in, so it is present at once.
    profile.isOnline = true;
    return profile;
}

QJsonObject UserProfileModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("user_name"), userName},
        {QStringLiteral("real_name"), json(realName)},
        {QStringLiteral("phone_number"), json(phoneNumber)},
        {QStringLiteral("has_avatar"), hasAvatar},
        {QStringLiteral("avatar_url"), json(avatarUrl)},
        {QStringLiteral("has_message_lock"), hasMessageLock},
        {QStringLiteral("message_lock_number"), json(messageLockNumber)},
        {QStringLiteral("has_openai_key"), hasOpenaiKey},
        {QStringLiteral("openai_api_key"), json(openaiApiKey)},
        {QStringLiteral("has_anthropic_key"), hasAnthropicKey},
        {QStringLiteral("anthropic_api_key"), json(anthropicApiKey)},
        {QStringLiteral("has_gemini_key"), hasGeminiKey},
        {QStringLiteral("gemini_api_key"), json(geminiApiKey)},
        {QStringLiteral("has_grok_key"), hasGrokKey},
        {QStringLiteral("grok_api_key"), json(grokApiKey)},
        {QStringLiteral("has_openrouter_key"), hasOpenrouterKey},
        {QStringLiteral("openrouter_api_key"), json(openrouterApiKey)},
        {QStringLiteral("is_online"), isOnline},
        {QStringLiteral("has_google_calendar_enabled"), hasGoogleCalendarEnabled},
        {QStringLiteral("google_calendar_refresh_token"), json(googleRefreshToken)},
        {QStringLiteral("has_buy_me_a_coffee"), hasBuyMeACoffee},
        {QStringLiteral("buy_me_a_coffee_name"), json(buyMeACoffeeName)},
    };
}

UserProfileModel UserProfileModel::copyWith(const UserProfileChanges &changes) const
{
    UserProfileModel copy = *this;
    copy.hasMessageLock = changes.hasMessageLock.value_or(hasMessageLock);
    if (changes.messageLockNumber)
        copy.messageLockNumber = changes.messageLockNumber;
    copy.isOnline = changes.isOnline.value_or(isOnline);
    copy.hasGoogleCalendarEnabled = changes.hasGoogleCalendarEnabled.value_or(hasGoogleCalendarEnabled);
    if (changes.googleRefreshToken)
        copy.googleRefreshToken = changes.googleRefreshToken;
    copy.hasBuyMeACoffee = changes.hasBuyMeACoffee.value_or(hasBuyMeACoffee);
    if (changes.buyMeACoffeeName)
        copy.buyMeACoffeeName = changes.buyMeACoffeeName;
    return copy;
}

} // namespace hl
