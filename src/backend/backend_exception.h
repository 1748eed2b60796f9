#pragma once

#include "base/error/app_exception.h"

#include <QString>

namespace hl::backend {

// A failed backend call: the HTTP status (0 when no answer arrived), the service's error code (a
// SQLSTATE, a PGRST code, a GoTrue or storage code) and its message, details and hint.
class BackendException : public hl::AppException
{
public:
    BackendException(int status, QString code, QString message, QString details = {}, QString hint = {});

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &details() const { return m_details; }
    const QString &hint() const { return m_hint; }

    // No answer at all (connection refused, time limit reached, aborted).
    bool isNetworkFailure() const { return m_status == 0; }

    // No answer, or a gateway that answers but cannot reach its database: unreachable; a status or
    // SQLSTATE that denies the right to the call: refused.
    FailureCause cause() const override;

private:
    int m_status;
    QString m_code;
    QString m_details;
    QString m_hint;
};

} // namespace hl::backend
