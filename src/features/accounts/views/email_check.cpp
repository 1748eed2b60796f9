#include "features/accounts/views/email_check.h"

#include <QRegularExpression>

namespace hl {

std::optional<QString> emailCheckMessage(const QString &email)
{
    if (email.isEmpty())
        return std::nullopt;
    // The whole text has to be one address: letters, digits and . ! # $ % & ' * + - = ? ^ _ ` { | } ~
    // before the @ (no comma, no slash), then dot-separated letters and digits ending in letters.
    static const QRegularExpression address(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-zA-Z0-9.!#$%&'*+=?^_`{|}~-]+@[a-zA-Z0-9]+(?:\\.[a-zA-Z0-9]+)*\\.[a-zA-Z]+")));
    if (address.match(email).hasMatch())
        return std::nullopt;
    return QStringLiteral("Email not valid");
}

} // namespace hl
