/*
 * Keeps the details of a failed call and sorts it into a broad cause.
 */
#include "backend/backend_exception.h"

#include <utility>

namespace hl::backend {

BackendException::BackendException(int status, QString code, QString message, QString details, QString hint)
    : hl::AppException(std::move(message))
    , m_status(status)
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
{
}

FailureCause BackendException::cause() const
{
    // This test comes first, so a code from SQLSTATE class 08 (connection exceptions) counts as
    // unreachable even with status 401 or 403.
    if (isNetworkFailure() || m_status == 502 || m_status == 503 || m_status == 504 ||
        m_code.startsWith(QStringLiteral("08")))
        return FailureCause::Unreachable;
    if (m_status == 401 || m_status == 403 || m_code == u"42501")
        return FailureCause::Refused;
    return FailureCause::Other;
}

} // namespace hl::backend
