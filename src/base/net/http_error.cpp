/*
 * Sorts a failed exchange into a FailureCause, by kind first and by status only when the server
 * answered.
 */
#include "base/net/http_error.h"

namespace hl {

HttpError::HttpError(Kind kind, QString message, int status, QByteArray body)
    : AppException(std::move(message)), m_kind(kind), m_status(status), m_body(std::move(body))
{
}

FailureCause HttpError::cause() const
{
    // A missing connection or answer counts here whatever the status; a 500 falls through to
    // Other.
    if (m_kind != Kind::Status || m_status == 502 || m_status == 503 || m_status == 504)
        return FailureCause::Unreachable;
    if (m_status == 401 || m_status == 403)
        return FailureCause::Refused;
    return FailureCause::Other;
}

QString HttpError::bodyText() const
{
    return QString::fromUtf8(m_body);
}

} // namespace hl
