/*
 * Quotes names through libpq and sets values aside in one growing parameter list while a
 * statement's text is being put together.
 */
#include "rest/sql_text.h"

#include "db/database_error.h"

namespace hl::localbackend::rest {

SqlText::SqlText(PGconn *connection, QString schema) : m_connection(connection), m_schema(std::move(schema))
{
}

QString SqlText::param(const QVariant &value)
{
    m_params.append(value);
    // The size after appending is the 1-based number of the value: the first one becomes $1, the
    // next $2.
    return QLatin1Char('$') + QString::number(m_params.size());
}

QString SqlText::identifier(const QString &name) const
{
    const QByteArray utf8 = name.toUtf8();
    char *quoted = PQescapeIdentifier(m_connection, utf8.constData(), size_t(utf8.size()));
    if (!quoted)
        throw DatabaseError(QStringLiteral("22021"),
                            QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
    const QString result = QString::fromUtf8(quoted);
    // libpq allocated this buffer, so PQfreemem has to release it.
    PQfreemem(quoted);
    return result;
}

QString SqlText::qualified(const QString &name) const
{
    return identifier(m_schema) + QLatin1Char('.') + identifier(name);
}

QString SqlText::alias(const QString &prefix)
{
    return QStringLiteral("\"%1%2\"").arg(prefix).arg(++m_aliases);
}

} // namespace hl::localbackend::rest
