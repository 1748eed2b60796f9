#pragma once

#include "backend/client/backend_connection.h"
#include "backend/client/http_response.h"
#include "backend/client/query_string.h"

#include <QByteArray>
#include <QStringList>

#include <QCoroTask>

#include <memory>

namespace hl::backend {

// Everything one REST call needs, as plain data: the builders fill it and `send` performs it.
struct RestRequest
{
    std::shared_ptr<const BackendConnection> connection;
    QByteArray path; // percent-encoded, below rest/v1/
    QByteArray verb = "GET";
    QueryString query;
    QStringList prefer;
    QByteArray accept;
    QByteArray body;

    void addPrefer(const QString &preference);
    QByteArray encodedQuery() const { return query.encoded(); }
};

// Sends the request; throws BackendException for a missing answer or an error status.
QCoro::Task<HttpResponse> sendRestRequest(RestRequest request);

} // namespace hl::backend
