#pragma once

#include <QString>

#include <optional>

namespace hl {

// The sign-up wizard's e-mail test: nothing for an empty or acceptable address, "Email not valid"
// otherwise. Only the start of the text has to look like an address.
std::optional<QString> emailCheckMessage(const QString &email);

} // namespace hl
