/*
 * Passes the message to AppException and keeps the other diagnostic fields for whoever catches the
 * error.
 */
#include "db/database_error.h"

namespace hl::localbackend {

DatabaseError::DatabaseError(QString sqlState, const QString &message, QString detail, QString hint,
                             int position)
    : AppException(message)
    , m_sqlState(std::move(sqlState))
    , m_detail(std::move(detail))
    , m_hint(std::move(hint))
    , m_position(position)
{
}

} // namespace hl::localbackend
