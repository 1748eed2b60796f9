#include "rest/read_result.h"

#include "db/pg_result.h"
#include "rest/rest_error.h"

#include <charconv>
#include <iterator>

namespace hl::localbackend::rest {

namespace {

const QByteArray objectType = QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8");

void appendNumber(QByteArray &text, qint64 number)
{
    char digits[24];
    const char *end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    text.append(digits, end - digits);
}

} // namespace

QByteArray contentRange(qint64 first, qint64 rows, std::optional<qint64> total)
{
    // Made in one buffer: this header goes out with every read.
    QByteArray range;
    range.reserve(64);
    if (rows == 0) {
        range += '*';
    } else {
        appendNumber(range, first);
        range += '-';
        appendNumber(range, first + rows - 1);
    }
    range += '/';
    if (total)
        appendNumber(range, *total);
    else
        range += '*';
    return range;
}

QString readResultColumns(const QString &totalExpression, bool withFirst)
{
    return QStringLiteral("coalesce(json_agg(\"_pgrst_row\"), '[]')::text, count(\"_pgrst_row\"), %1, %2")
        .arg(withFirst ? QStringLiteral("(json_agg(\"_pgrst_row\")->0)::text") : QStringLiteral("NULL::text"),
             totalExpression.isEmpty() ? QStringLiteral("NULL::bigint") : totalExpression);
}

ReadResult readResult(const PgResult &result)
{
    ReadResult read;
    read.array = result.bytes(0, 0);
    read.rows = result.bytes(0, 1).toLongLong();
    read.first = result.bytes(0, 2);
    if (!result.isNull(0, 3))
        read.total = result.bytes(0, 3).toLongLong();
    return read;
}

RestError singularError(qint64 rows)
{
    return RestError(406, QStringLiteral("PGRST116"),
                     QStringLiteral("Cannot coerce the result to a single JSON object"),
                     QStringLiteral("The result contains %1 rows").arg(rows));
}

HttpResponse readResponse(const RestCall &call, const ReadResult &result, qint64 offset)
{
    if (call.singular && result.rows != 1)
        throw singularError(result.rows);
    if (result.total && offset > 0 && offset >= *result.total && result.rows == 0)
        throw RestError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                        QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                            .arg(offset)
                            .arg(*result.total));

    const bool partial = result.total && result.rows < *result.total;
    HttpResponse response =
        HttpResponse::jsonText(partial ? 206 : 200, call.singular ? result.first : result.array);
    if (call.singular)
        response.contentType = objectType;
    response.withHeader(QByteArrayLiteral("Content-Range"), contentRange(offset, result.rows, result.total));
    if (!call.preferences.applied.isEmpty())
        response.withHeader("Preference-Applied", call.preferences.applied.join(", "));
    return response;
}

} // namespace hl::localbackend::rest
