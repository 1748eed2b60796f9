#pragma once

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

namespace hl::localbackend {

// Owns one PGresult; values are read as text (every statement runs in text format).
class PgResult
{
public:
    explicit PgResult(PGresult *result = nullptr);
    PgResult(PgResult &&other) noexcept;
    PgResult &operator=(PgResult &&other) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    ~PgResult();

    int rowCount() const;
    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    QString text(int row, int column) const;
    // Rows touched by INSERT/UPDATE/DELETE (PQcmdTuples), 0 for other statements.
    qint64 affectedRows() const;

private:
    PGresult *m_result = nullptr;
};

} // namespace hl::localbackend
