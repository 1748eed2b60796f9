#pragma once

#include "http/http_response.h"
#include "rest/rest_call.h"

#include <QCoroTask>

namespace hl::localbackend::rest {

// /rest/v1/rpc/<fn>: POST with named arguments in a JSON object (or the whole body for a single
// unnamed json parameter), GET/HEAD with arguments in the query. Set-returning functions answer
// like a table (select, filters, order, paging apply); scalars as a JSON value; void with 204.
class RpcEndpoint
{
public:
    RpcEndpoint(RestCall &call, const QString &functionName);

    QCoro::Task<HttpResponse> call();

private:
    // Commits, unless the client asked for a rollback, and answers.
    QCoro::Task<HttpResponse> finish(AsyncTransaction &transaction, HttpResponse response);

    RestCall &m_call;
    QString m_functionName;
};

} // namespace hl::localbackend::rest
