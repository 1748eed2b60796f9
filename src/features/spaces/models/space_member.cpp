#include "features/spaces/models/space_member.h"

namespace hl {

SpaceMember SpaceMember::unknown(const QString &userId, const QString &role)
{
    return {.userId = userId,
            .role = role,
            .userName = QStringLiteral("Unknown User"),
            .email = QString(),
            .avatarUrl = std::nullopt,
            .hasAvatar = false};
}

} // namespace hl
