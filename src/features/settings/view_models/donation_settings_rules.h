#pragma once

#include <QString>

#include <optional>

namespace hl {

// Why donation settings cannot be saved, or nothing when they can: with donations on, the account
// name (trimmed) must be given and be a name the donation service's page addresses can hold.
std::optional<QString> donationSettingsProblem(bool enabled, const QString &accountName);

} // namespace hl
