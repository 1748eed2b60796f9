/*
 * Asks for one row as a bare JSON object through the Accept header, sends the request and checks
 * that the answer really has that shape.
 */
#include "backend/rest/single_query.h"

#include "backend/backend_exception.h"
#include "backend/client/response_json.h"

#include <utility>

namespace hl::backend {

namespace {

QCoro::Task<QJsonObject> fetchOne(RestRequest request)
{
    const HttpResponse response = co_await sendRestRequest(std::move(request));
    const QJsonValue json = co_await readResponseJson(response);
    // toObject() on an array or null would quietly give an empty row, so those become an error
    // even with a success status.
    if (!json.isObject()) {
        throw BackendException(response.status, QStringLiteral("invalid_json"),
                               QStringLiteral("The backend did not send the one row that was asked for"));
    }
    co_return json.toObject();
}

} // namespace

SingleQuery::SingleQuery(RestRequest request) : m_request(std::move(request))
{
    m_request.accept = QByteArrayLiteral("application/vnd.pgrst.object+json");
}

QCoro::Task<QJsonObject> SingleQuery::execute() const
{
    return fetchOne(m_request);
}

} // namespace hl::backend
