#pragma once

#include <QString>

namespace hl {

// The one password rule of the product, the one the sign-up page states ("8 to 20 Characters"): at
// least 8 and at most 20 characters, counted as UTF-16 code units. Sign-up and password reset both
// hold a new password to it, so a password accepted by one is never refused by the other.
struct PasswordRule
{
    static constexpr int minimumLength = 8;
    static constexpr int maximumLength = 20;

    static bool isSatisfiedBy(const QString &password);
};

} // namespace hl
