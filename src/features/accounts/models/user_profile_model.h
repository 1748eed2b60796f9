#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// The fields copyWith may replace; a field left empty keeps the current value.
struct UserProfileChanges
{
    std::optional<bool> hasMessageLock;
    std::optional<qint64> messageLockNumber;
    std::optional<bool> isOnline;
    std::optional<bool> hasGoogleCalendarEnabled;
    std::optional<QString> googleRefreshToken;
    std::optional<bool> hasBuyMeACoffee;
    std::optional<QString> buyMeACoffeeName;
};

// One `users` row: the account's profile. Another user's row comes without the secret columns
// (message-lock PIN, provider keys, calendar refresh token), which then hold the defaults of an
// absent key.
struct UserProfileModel
{
    QString id;
    QString email;
    QString userName;
    std::optional<QString> realName;
    std::optional<QString> phoneNumber;
    bool hasAvatar = false;
    std::optional<QString> avatarUrl;
    bool hasMessageLock = false;
    std::optional<qint64> messageLockNumber;
    bool hasOpenaiKey = false;
    std::optional<QString> openaiApiKey;
    bool hasAnthropicKey = false;
    std::optional<QString> anthropicApiKey;
    bool hasGeminiKey = false;
    std::optional<QString> geminiApiKey;
    bool hasGrokKey = false;
    std::optional<QString> grokApiKey;
    bool hasOpenrouterKey = false;
    std::optional<QString> openrouterApiKey;
    bool isOnline = false;
    bool hasGoogleCalendarEnabled = false;
    std::optional<QString> googleRefreshToken;
    bool hasBuyMeACoffee = false;
    std::optional<QString> buyMeACoffeeName;

    // Reads a row; an absent (or null) key gives the field's default. A value of the wrong kind throws
    // AppException naming the column.
    static UserProfileModel fromJson(const QJsonObject &row);
    // What a view shows when nobody is signed in or the row does not exist: empty texts, flags off,
    // PIN 0.
    static UserProfileModel empty();

    // All 24 columns, absent values as null.
    QJsonObject toJson() const;
    UserProfileModel copyWith(const UserProfileChanges &changes) const;

    friend bool operator==(const UserProfileModel &, const UserProfileModel &) = default;
};

} // namespace hl
