#pragma once

#include <QString>

#include <optional>

namespace hl {

// The sign-up wizard's e-mail test: nothing for an empty or acceptable address, "Email not valid"
// otherwise. The whole text must be the address: nothing may follow it.
std::optional<QString> emailCheckMessage(const QString &email);

} // namespace hl
