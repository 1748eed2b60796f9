/*
 * Builds a POST to rpc/ plus the encoded function name, with the arguments as a JSON object in the
 * body, and returns the parsed answer.
 */
#include "backend/rest/rpc_call.h"

#include "backend/client/response_json.h"

#include <QJsonDocument>
#include <QUrl>

#include <utility>

namespace hl::backend {

namespace {

// Takes the request by value, so the coroutine keeps its own copy even when the RpcCall is a
// temporary that dies first.
QCoro::Task<QJsonValue> call(RestRequest request)
{
    const HttpResponse response = co_await sendRestRequest(std::move(request));
    co_return co_await readResponseJson(response);
}

} // namespace

RpcCall::RpcCall(std::shared_ptr<const BackendConnection> connection, const QString &function,
                 const QJsonObject &args)
{
    m_request.connection = std::move(connection);
    m_request.path = "rpc/" + QUrl::toPercentEncoding(function);
    m_request.verb = "POST";
    m_request.body = QJsonDocument(args).toJson(QJsonDocument::Compact);
}

QCoro::Task<QJsonValue> RpcCall::execute() const
{
    return call(m_request);
}

} // namespace hl::backend
