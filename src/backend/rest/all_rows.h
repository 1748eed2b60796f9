#pragma once

#include "backend/client/http_response.h"
#include "backend/rest/rest_query.h"
#include "backend/rest/rpc_call.h"

#include <QJsonArray>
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

// readAllPages over a call of a set-returning function, which the server caps as it caps a table
// read. The function must give its rows in one order from call to call (a unique key last):
//   const QJsonArray rows = co_await readAllRows(client.rpc("notes_kept_by_search", args));
QCoro::Task<QJsonArray> readAllRows(RpcCall call);

} // namespace hl::backend
