/*
 * Tests the length with both bounds allowed: 8 and 20 pass, 7 and 21 fail.
 */
#include "features/accounts/views/password_rule.h"

namespace hl {

bool PasswordRule::isSatisfiedBy(const QString &password)
{
    return password.size() >= minimumLength && password.size() <= maximumLength;
}

} // namespace hl
