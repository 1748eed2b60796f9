#pragma once

#include "http/http_response.h"
#include "rest/read_statements.h"
#include "rest/request_query.h"
#include "rest/rest_call.h"
#include "rest/sql_text.h"

#include <QCoroTask>

namespace hl::localbackend::rest {

// /rest/v1/<table>: GET/HEAD read, POST insert and upsert, PATCH update, DELETE delete, each in
// one transaction as the caller.
class TableEndpoint
{
public:
    // Reads take their statement from `statements` when its shape was built before.
    TableEndpoint(RestCall &call, const Relation &relation, RequestQuery query, ReadStatements &statements);

    QCoro::Task<HttpResponse> read();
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
    ReadStatements &m_statements;
};

} // namespace hl::localbackend::rest
