#include "base/net/http_error.h"

namespace hl {

HttpError::HttpError(Kind kind, QString message, int status, QByteArray body)
    : AppException(std::move(message)), m_kind(kind), m_status(status), m_body(std::move(body))
{
}

QString HttpError::bodyText() const
{
    return QString::fromUtf8(m_body);
}

} // namespace hl
