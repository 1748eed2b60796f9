/*
 * Turns refusals and database failures into JSON error answers with an HTTP status. The static
 * factories choose status and code, the constructors store them, and toResponse renders the stored
 * state when the request is answered. Database errors get their status from statusForSqlState,
 * while the PGRST codes bring their own.
 */
#include "rest/rest_error.h"

#include "db/database_error.h"

#include <QJsonObject>
#include <QJsonValue>

namespace hl::localbackend {

namespace {

// Full codes are tested before the two-character classes, because several of them differ from
// their class: 53400 gives 500 although class 53 gives 503, and 25006 gives 405 although class 25
// gives 500. Moving the class checks up would hide these cases.
int statusForSqlState(const QString &state, bool anonymous)
{
    if (state == QLatin1String("23503") || state == QLatin1String("23505"))
        return 409;
    if (state == QLatin1String("25006"))
        return 405;
    if (state == QLatin1String("42501"))
        return anonymous ? 401 : 403;
    if (state == QLatin1String("42883") || state == QLatin1String("42P01"))
        return 404;
    if (state == QLatin1String("P0001"))
        return 400;
    if (state == QLatin1String("42P17") || state == QLatin1String("53400"))
        return 500;
    // Lets SQL code choose the status through its SQLSTATE: PT404 answers 404, while PT999 and
    // PTabc fall back to 500.
    if (state.startsWith(QLatin1String("PT"))) {
        bool ok = false;
        const int status = state.mid(2).toInt(&ok);
        return ok && status >= 100 && status < 600 ? status : 500;
    }
    static const QStringList unavailable{QStringLiteral("08"), QStringLiteral("53")};
    static const QStringList forbidden{QStringLiteral("0L"), QStringLiteral("0P"), QStringLiteral("28")};
    static const QStringList serverSide{QStringLiteral("09"), QStringLiteral("25"), QStringLiteral("2D"),
                                        QStringLiteral("38"), QStringLiteral("39"), QStringLiteral("3B"),
                                        QStringLiteral("40"), QStringLiteral("54"), QStringLiteral("55"),
                                        QStringLiteral("57"), QStringLiteral("58"), QStringLiteral("F0"),
                                        QStringLiteral("HV"), QStringLiteral("P0"), QStringLiteral("XX")};
    const QString sqlClass = state.left(2);
    if (unavailable.contains(sqlClass))
        return 503;
    if (forbidden.contains(sqlClass))
        return 403;
    if (serverSide.contains(sqlClass))
        return 500;
    // Whatever matched nothing above counts as the client's mistake, for example 23502.
    return 400;
}

QJsonValue orNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

RestError::RestError(int status, QString code, const QString &message, QString details, QString hint)
    : RestError(status, std::move(code), message, orNull(details), std::move(hint))
{
}

// Takes details as a JSON value and keeps it unchanged, so they can be structured; the text
// overload delegates here after turning empty text into null.
RestError::RestError(int status, QString code, const QString &message, QJsonValue details, QString hint)
    : AppException(message)
    , m_status(status)
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
{
}

RestError RestError::unknownName(int status, QString code, const QString &message, QString details,
                                 QString hint)
{
    RestError error(status, std::move(code), message, std::move(details), std::move(hint));
    // This flag is what RestService::handle tests to decide between a schema reload and an
    // immediate answer.
    error.m_unknownName = true;
    return error;
}

RestError RestError::fromDatabase(const DatabaseError &error, bool anonymous)
{
    return RestError(statusForSqlState(error.sqlState(), anonymous), error.sqlState(), error.message(),
                     error.detail(), error.hint());
}

RestError RestError::badQuery(const QString &message, const QString &details)
{
    return RestError(400, QStringLiteral("PGRST100"), message, details);
}

RestError RestError::badBody(const QString &message, const QString &details)
{
    return RestError(400, QStringLiteral("PGRST102"), message, details);
}

RestError &RestError::withHeader(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
    return *this;
}

HttpResponse RestError::toResponse() const
{
    HttpResponse response = HttpResponse::json(m_status, QJsonObject{{QStringLiteral("code"), m_code},
                                                                     {QStringLiteral("details"), m_details},
                                                                     {QStringLiteral("hint"), orNull(m_hint)},
                                                                     {QStringLiteral("message"), message()}});
    // Assigns the whole list, so headers gathered by withHeader replace whatever the field held.
    response.headers = m_headers;
    return response;
}

} // namespace hl::localbackend
