#pragma once

#include "base/error/app_exception.h"

#include <QByteArray>

namespace hl {

// A failed HTTP exchange: no connection, no answer in time, or an answer with a non-2xx status, in
// which case status() and body() hold what the server said.
class HttpError : public AppException
{
public:
    enum class Kind { Network, Timeout, Status };

    HttpError(Kind kind, QString message, int status = 0, QByteArray body = {});

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QByteArray body() const { return m_body; }
    QString bodyText() const;

    // No connection or answer in time, or a gateway without its server: unreachable; 401 or 403:
    // refused.
    FailureCause cause() const override;

private:
    Kind m_kind;
    int m_status;
    QByteArray m_body;
};

} // namespace hl
