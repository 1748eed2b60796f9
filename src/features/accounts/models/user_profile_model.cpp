/*
 * Converts a profile from and to a `users` row by walking the column table, so a column added
 * there is read and written without a change here. The type of the member pointer picks the
 * matching reader or writer. The empty profile and copyWith name their fields by hand and do not
 * follow the table.
 */
#include "features/accounts/models/user_profile_model.h"

#include "base/json/json_row.h"
#include "features/accounts/models/user_columns.h"

#include <type_traits>
#include <variant>

namespace hl {

UserProfileModel UserProfileModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("users row"));
    UserProfileModel profile;
    for (const user_columns::Column &column : user_columns::table()) {
        // The lambda is compiled once for each of the four member-pointer types, and `if
        // constexpr` drops the branches whose assignment would not fit the field. The last branch
        // takes what remains, the optional integer, so a new field type needs its own branch
        // before it.
        std::visit(
            [&](auto field) {
                using Value = std::remove_cvref_t<decltype(profile.*field)>;
                if constexpr (std::is_same_v<Value, QString>)
                    profile.*field = reader.textOrEmpty(column.name);
                else if constexpr (std::is_same_v<Value, std::optional<QString>>)
                    profile.*field = reader.optionalText(column.name);
                else if constexpr (std::is_same_v<Value, bool>)
                    profile.*field = reader.flag(column.name);
                else
                    profile.*field = reader.optionalInteger(column.name);
            },
            column.field);
    }
    return profile;
}

UserProfileModel UserProfileModel::empty()
{
    UserProfileModel profile;
    // Assigning QString() or 0 to an optional makes it hold a value, so optional fields set here
    // are present but blank, unlike those of a profile that leaves them at nullopt.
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

QJsonObject UserProfileModel::toJson() const
{
    QJsonObject row;
    for (const user_columns::Column &column : user_columns::table()) {
        std::visit(
            [&](auto field) {
                using Value = std::remove_cvref_t<decltype(this->*field)>;
                // Texts and flags convert to JSON directly, while optionals need nullableJson to
                // cover the case of no value. Secret columns are written like the others, so the
                // result carries the keys and the PIN.
                if constexpr (std::is_same_v<Value, QString> || std::is_same_v<Value, bool>)
                    row.insert(column.name, this->*field);
                else
                    row.insert(column.name, nullableJson(this->*field));
            },
            column.field);
    }
    return row;
}

UserProfileModel UserProfileModel::copyWith(const UserProfileChanges &changes) const
{
    // Starting from a full copy keeps the fields that are not handled below. An absent change
    // means "keep", so an unset isOnline leaves true as true, and a value cannot be taken away by
    // leaving it out.
    UserProfileModel copy = *this;
    copy.hasMessageLock = changes.hasMessageLock.value_or(hasMessageLock);
    // The flag and the number change independently: switching hasMessageLock off without giving a
    // number leaves the old number in the copy.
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
