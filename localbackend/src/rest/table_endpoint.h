#pragma once

#include "http/http_response.h"
#include "rest/request_query.h"
#include "rest/rest_call.h"
#include "rest/sql_text.h"

#include <QCoroTask>

namespace hl::localbackend::rest {

// /rest/v1/<table>: POST insert and upsert, PATCH update, DELETE delete, each in one transaction
// as the caller. (Reads: readTable.)
class TableEndpoint
{
public:
    TableEndpoint(RestCall &call, const Relation &relation, RequestQuery query);

    QCoro::Task<HttpResponse> insert();
    QCoro::Task<HttpResponse> update();
    QCoro::Task<HttpResponse> remove();

private:
    // Runs `mutation` (a statement ending in RETURNING when rows come back) and answers with
    // the rows or their count, as the Prefer header asks.
    QCoro::Task<HttpResponse> finishWrite(AsyncTransaction &transaction, SqlText &sql, QString mutation,
                                          int successStatus, bool rangeFromZero);

    RestCall &m_call;
    const Relation &m_relation;
    RequestQuery m_query;
};

} // namespace hl::localbackend::rest
