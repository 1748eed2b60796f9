#pragma once

#include "base/error/app_exception.h"

#include <QString>

namespace hl::localbackend {

// A failed statement, with PostgreSQL's diagnostic fields, so that services can hand them on.
class DatabaseError : public AppException
{
public:
    DatabaseError(QString sqlState, const QString &message, QString detail = {}, QString hint = {},
                  int position = 0);

    const QString &sqlState() const { return m_sqlState; }
    const QString &detail() const { return m_detail; }
    const QString &hint() const { return m_hint; }
    // 1-based character offset into the statement, 0 when PostgreSQL gave none.
    int position() const { return m_position; }

private:
    QString m_sqlState;
    QString m_detail;
    QString m_hint;
    int m_position = 0;
};

} // namespace hl::localbackend
