/*
 * Carries a read from SQL to HTTP: readResultColumns writes the select list, readResult picks the
 * same columns out of the first result row by position, and readResponse turns them into a status,
 * body and headers. The column order in the first two must agree: array, row count, first row,
 * total.
 */
#include "rest/read_result.h"

#include "db/pg_result.h"
#include "rest/rest_error.h"

#include <charconv>

namespace hl::localbackend::rest {

namespace {

const QByteArray objectType = QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8");

// Room for any qint64, sign included.
constexpr int maxDigits = 20;

char *writeNumber(char *out, qint64 number)
{
    return std::to_chars(out, out + maxDigits, number).ptr;
}

} // namespace

QByteArray contentRange(qint64 first, qint64 rows, std::optional<qint64> total)
{
    // Written on the stack and copied out once: this header goes out with every read.
    char text[3 * maxDigits + 2];
    char *out = text;
    if (rows == 0) {
        *out++ = '*';
    } else {
        out = writeNumber(out, first);
        *out++ = '-';
        out = writeNumber(out, first + rows - 1);
    }
    *out++ = '/';
    if (total)
        out = writeNumber(out, *total);
    else
        *out++ = '*';
    return QByteArray(text, out - text);
}

QString readResultColumns(const QString &totalExpression, bool withFirst)
{
    // json_agg over no rows yields NULL, so coalesce supplies the empty array. The two-argument
    // arg fills both places in one pass, so a percent sign in totalExpression is left alone.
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
    // A NULL total means not counted and stays unset, which differs from a total of 0.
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
    // Needs a count: without one, a plain read with an offset past the end answers 200 with an
    // empty array. Offset 0 on an empty table is no error either.
    if (result.total && offset > 0 && offset >= *result.total && result.rows == 0)
        throw RestError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                        QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                            .arg(offset)
                            .arg(*result.total));

    // 10 rows of 25 answer 206; 25 of 25, or any uncounted read, answer 200.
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
