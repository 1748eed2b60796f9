#pragma once

#include "backend/client/http_response.h"
#include "backend/rest/rest_query.h"
#include "backend/rest/rpc_call.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace hl::backend {

// One page of a read, and the total when the request asked for a count (else -1).
struct RowPage
{
    QJsonArray rows;
    qint64 total = -1;
    int status = 0;
};

// The rows of an answer and the total its Content-Range reports; throws BackendException when the
// body is not a list of rows.
QCoro::Task<RowPage> rowPageOf(HttpResponse response);

// Reads the rows from `offset` on: at most `limit` of them (none given: as many as the server
// answers with), and the total when `counted`.
using RowPageReader =
    std::function<QCoro::Task<RowPage>(qint64 offset, std::optional<qint64> limit, bool counted)>;

// Every row a read matches, however many. The server answers one read with at most its row cap
// (1,000 on a hosted project) and drops the rest without an error, so a list that can grow past it
// is read page by page until a page comes back short. The read must be ordered by a unique key
// (the primary key as the last order term), or pages could overlap and miss rows.
QCoro::Task<QJsonArray> readAllPages(RowPageReader readPage);

// readAllPages over a table read, which must carry no limit or range of its own:
//   const QJsonArray rows = co_await readAllRows(client.from("notes").select().order("created_at")
//                                                    .order("id"));
QCoro::Task<QJsonArray> readAllRows(RestQuery query);

// The order of a read by key: `column` ascending, then `tie`, a unique column, ascending. Neither may
// be null, and a read by key must select both.
struct KeyOrder
{
    QString column;
    QString tie;
};

// Part of a read by key: the rows from `from` (itself included when `fromIncluded`) up to `before`
// (never itself). No `from`: from the first row; no `before`: to the last.
struct KeyRange
{
    std::optional<QJsonObject> from;
    bool fromIncluded = true;
    std::optional<QJsonObject> before;
};

// Reads the rows of `range`, as many as the server answers with, and their total when `counted`.
using KeyRangeReader = std::function<QCoro::Task<RowPage>(KeyRange range, bool counted)>;

// Where the pages of a long read by key begin: given the last row read so far and the page size,
// the keys (rows with the two key columns) of the rows at which each further `pageRows` rows begin,
// in order; the first of them begins the second page after that row.
using PageStartReader = std::function<QCoro::Task<QJsonArray>(QJsonObject after, qint64 pageRows)>;

// Takes the parts of a list read by key, in order, each as soon as it and every part before it are in.
using RowsSink = std::function<void(QJsonArray rows)>;

// Every row a read by key matches, handed to `takeRows` part by part. The first page as readAllPages
// reads it; a longer list in ranges between the keys `pageStarts` gives, read a few side by side. A
// page past an offset makes the server walk every row before it (for each of them the embedded
// reads too), so the pages of a long list cost the square of its length; a key range starts where
// the index puts it. A range that answers fewer rows than it counts (rows added since, a lower cap)
// is read on from its last row. A failure is thrown once every read in flight is back; the parts
// handed over before it are then not the whole list.
QCoro::Task<void> readAllPagesByKey(KeyRangeReader readRange, PageStartReader pageStarts, RowsSink takeRows);

// readAllPagesByKey over a table read, ordered here by `order`: the query must carry no limit, range
// or order of its own.
QCoro::Task<void> readAllRowsByKey(RestQuery query, KeyOrder order, PageStartReader pageStarts,
                                   RowsSink takeRows);

// readAllPages over a call of a set-returning function, which the server caps as it caps a table
// read. The function must give its rows in one order from call to call (a unique key last):
//   const QJsonArray rows = co_await readAllRows(client.rpc("notes_kept_by_search", args));
QCoro::Task<QJsonArray> readAllRows(RpcCall call);

} // namespace hl::backend
