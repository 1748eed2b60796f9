/*
 * Runs a query that may match no row, in one of two ways chosen by the verb. The constructor and
 * execute both use isWrite, so the single-object accept header set for a write agrees with the
 * parsing in fetchWrite. Both ways report several rows under the same error code.
 */
#include "backend/rest/maybe_single_query.h"

#include "backend/backend_exception.h"
#include "backend/client/response_json.h"

#include <QJsonArray>

#include <utility>

namespace hl::backend {

namespace {

const QString singularCode = QStringLiteral("PGRST116");

bool isWrite(const RestRequest &request)
{
    return request.verb != "GET" && request.verb != "HEAD";
}

// Reads come back as a plain list and are folded here.
QCoro::Task<std::optional<QJsonObject>> fetchRead(RestRequest request)
{
    const HttpResponse response = co_await sendRestRequest(std::move(request));
    const QJsonArray rows = (co_await readResponseJson(response)).toArray();
    if (rows.isEmpty())
        co_return std::nullopt;
    // The rows of a read are counted here, so this error is built to match the server's own
    // refusal of several rows.
    if (rows.size() > 1) {
        throw BackendException(406, singularCode,
                               QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                               QStringLiteral("Results contain %1 rows, application/vnd.pgrst.object+json "
                                              "requires 1 row")
                                   .arg(rows.size()));
    }
    co_return rows.first().toObject();
}

// A write asks the server for one object, so that a write touching several rows is rolled back;
// the server's "0 rows" refusal then means "nothing".
QCoro::Task<std::optional<QJsonObject>> fetchWrite(RestRequest request)
{
    try {
        const HttpResponse response = co_await sendRestRequest(std::move(request));
        const QJsonValue json = co_await readResponseJson(response);
        // JSON that is not an object, null included, counts as no row.
        if (json.isObject())
            co_return json.toObject();
        co_return std::nullopt;
    } catch (const BackendException &error) {
        // The leading space keeps counts such as `10 rows` from matching, so those errors pass on
        // to the caller.
        if (error.code() == singularCode && error.details().contains(QLatin1String(" 0 rows")))
            co_return std::nullopt;
        throw;
    }
}

} // namespace

MaybeSingleQuery::MaybeSingleQuery(RestRequest request) : m_request(std::move(request))
{
    if (isWrite(m_request))
        m_request.accept = QByteArrayLiteral("application/vnd.pgrst.object+json");
}

QCoro::Task<std::optional<QJsonObject>> MaybeSingleQuery::execute() const
{
    return isWrite(m_request) ? fetchWrite(m_request) : fetchRead(m_request);
}

} // namespace hl::backend
