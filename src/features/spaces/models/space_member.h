#pragma once

#include <QString>

#include <optional>

namespace hl {

// One member of a space with the public part of their profile. A member whose profile cannot be read
// stands in as "Unknown User".
struct SpaceMember
{
    QString userId;
    QString role;
    QString userName;
    QString email;
    std::optional<QString> avatarUrl;
    bool hasAvatar = false;

    static SpaceMember unknown(const QString &userId, const QString &role);

    friend bool operator==(const SpaceMember &, const SpaceMember &) = default;
};

} // namespace hl
