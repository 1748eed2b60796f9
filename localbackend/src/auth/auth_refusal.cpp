/*
 * Builds the exception that carries a refusal's status, code, message and extra members, with a
 * shorthand for the 400 validation_failed case.
 */
#include "auth/auth_refusal.h"

namespace hl::localbackend {

AuthRefusal::AuthRefusal(int status, QString code, QString message, QJsonObject extra)
    : m_status(status), m_code(std::move(code)), m_message(std::move(message)), m_extra(std::move(extra))
{
}

AuthRefusal AuthRefusal::validationFailed(const QString &message)
{
    return AuthRefusal(400, QStringLiteral("validation_failed"), message);
}

} // namespace hl::localbackend
