/*
 * Asks for a row count and takes it from the response header. The constructor prepares the
 * request, and execute hands fetchCount a copy, so one query can run more than once.
 */
#include "backend/rest/count_query.h"

#include "backend/backend_exception.h"

#include <utility>

namespace hl::backend {

namespace {

QCoro::Task<qint64> fetchCount(RestRequest request)
{
    const HttpResponse response = co_await sendRestRequest(std::move(request));
    // "0-9/42", "*/0"
    const QByteArray range = response.header("Content-Range");
    const qsizetype slash = range.lastIndexOf('/');
    bool ok = false;
    // `0-9/42` gives 42; a missing header, no slash or `*` as the total leaves `ok` false and
    // throws.
    const qint64 total = slash < 0 ? -1 : range.mid(slash + 1).trimmed().toLongLong(&ok);
    if (!ok || total < 0) {
        throw BackendException(response.status, QStringLiteral("invalid_count"),
                               QStringLiteral("The backend did not report a row count"));
    }
    co_return total;
}

} // namespace

CountQuery::CountQuery(RestRequest request) : m_request(std::move(request))
{
    if (m_request.verb == "GET")
        m_request.verb = "HEAD";
    m_request.addPrefer(QStringLiteral("count=exact"));
}

QCoro::Task<qint64> CountQuery::execute() const
{
    return fetchCount(m_request);
}

} // namespace hl::backend
