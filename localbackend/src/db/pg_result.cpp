/*
 * Reads counts and values out of a libpq result and frees it once: a move leaves null behind,
 * which PQclear accepts and the counts report as zero.
 */
#include "db/pg_result.h"

#include <utility>

namespace hl::localbackend {

PgResult::PgResult(PGresult *result) : m_result(result)
{
}

PgResult::PgResult(PgResult &&other) noexcept : m_result(std::exchange(other.m_result, nullptr))
{
}

PgResult &PgResult::operator=(PgResult &&other) noexcept
{
    if (this != &other) {
        PQclear(m_result);
        m_result = std::exchange(other.m_result, nullptr);
    }
    return *this;
}

PgResult::~PgResult()
{
    PQclear(m_result);
}

int PgResult::rowCount() const
{
    return m_result ? PQntuples(m_result) : 0;
}

int PgResult::columnCount() const
{
    return m_result ? PQnfields(m_result) : 0;
}

QString PgResult::columnName(int column) const
{
    return QString::fromUtf8(PQfname(m_result, column));
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) != 0;
}

QByteArray PgResult::bytes(int row, int column) const
{
    // PQgetvalue gives an empty string for NULL too, so this check keeps SQL NULL a null
    // QByteArray, apart from an empty value.
    if (isNull(row, column))
        return {};
    return QByteArray(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

QString PgResult::text(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return QString::fromUtf8(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

qint64 PgResult::affectedRows() const
{
    if (!m_result)
        return 0;
    // The count arrives as text, "3" for three deleted rows; an empty text converts to 0.
    return QByteArray(PQcmdTuples(m_result)).toLongLong();
}

} // namespace hl::localbackend
