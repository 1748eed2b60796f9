#pragma once

#include "db/pg_result.h"
#include "http/http_response.h"
#include "rest/rest_call.h"
#include "rest/rest_error.h"

#include <QByteArray>

#include <optional>

namespace hl::localbackend::rest {

// The three columns every read statement here yields: the rows as a JSON array, their number,
// the first row alone (for singular answers), and the total when a count was asked for.
struct ReadResult
{
    QByteArray array;
    qint64 rows = 0;
    QByteArray first;
    std::optional<qint64> total;
};

// The select list that turns a row source named "_pgrst_row" into a ReadResult
// (SelectBuilder::readStatement). The first row alone is made only when `withFirst`: taking it out
// of the aggregate costs the server a parse of the whole array.
QString readResultColumns(const QString &totalExpression, bool withFirst);
ReadResult readResult(const PgResult &result);

// The Content-Range value of `rows` rows from `first` on (`*` when none) out of `total` (`*` when
// not counted).
QByteArray contentRange(qint64 first, qint64 rows, std::optional<qint64> total);

// Shapes a read: 406 PGRST116 unless exactly one row when singular, Content-Range, 206/416 with
// a count. (A HEAD request's body is dropped by the gateway.)
HttpResponse readResponse(const RestCall &call, const ReadResult &result, qint64 offset);

// The 406 a singular request gets for `rows` rows.
RestError singularError(qint64 rows);

} // namespace hl::localbackend::rest
