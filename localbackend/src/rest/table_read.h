#pragma once

#include "http/http_response.h"
#include "rest/read_statements.h"
#include "rest/request_query.h"
#include "rest/rest_call.h"
#include "rest/schema_snapshot.h"

#include <QCoroTask>

namespace hl::localbackend::rest {

// GET and HEAD on /rest/v1/<table>: one statement as the caller, in one round trip, taken from
// `statements` when its shape was built before. The read's coroutine owns the call and the query,
// so a read awaits through no frame more than it needs. Database errors come out as RestError.
QCoro::Task<HttpResponse> readTable(RestCall call, const Relation &relation, RequestQuery query,
                                    ReadStatements &statements);

} // namespace hl::localbackend::rest
