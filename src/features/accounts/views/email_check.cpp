#include "features/accounts/views/email_check.h"

#include <QRegularExpression>

namespace hl {

std::optional<QString> emailCheckMessage(const QString &email)
{
    if (email.isEmpty())
        return std::nullopt;
    // In the first bracket "+-/" is a range, so ',' '-' '.' and '/' are allowed too; there is no end
    // anchor, so text after the match does not matter.
    static const QRegularExpression address(
        QStringLiteral("^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9]+\\.[a-zA-Z]+"));
    if (address.match(email).hasMatch())
        return std::nullopt;
    return QStringLiteral("Email not valid");
}

} // namespace hl
