#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl::backend {

// The fields of the signed-in user to change; unset ones are left as they are.
struct UserAttributes
{
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QJsonObject> data;
};

} // namespace hl::backend
