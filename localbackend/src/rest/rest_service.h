#pragma once

#include "core/service.h"
#include "db/async_connection_pool.h"
#include "db/role_timeouts.h"
#include "http/http_request.h"
#include "http/http_response.h"
#include "rest/read_statements.h"
#include "rest/rest_call.h"
#include "rest/schema_cache.h"

#include <QCoroTask>

#include <memory>
#include <vector>

namespace hl::localbackend {
class Backend;
} // namespace hl::localbackend

namespace hl::localbackend::rest {

// /rest/v1: tables, views and functions of the exposed schemas (public unless the backend was told
// otherwise), in the hosted REST dialect. Each request runs in one transaction as its caller, so the
// schema's grants and policies decide. Requests are served on the event-loop thread, awaiting the
// database without blocking.
class RestService : public Service
{
public:
    void start(Backend &backend) override;

private:
    // One exposed schema: what the catalog says of it and the statements of its plain reads.
    struct Exposed
    {
        explicit Exposed(const QString &name) : name(name.toUtf8()), schema(name) {}

        QByteArray name;
        SchemaCache schema;
        ReadStatements readStatements;
    };

    QCoro::Task<HttpResponse> handle(HttpRequest request, bool function);
    // The schema the request's profile header names, the first one when it names none; null when
    // it names one that is not exposed.
    Exposed *exposedFor(const HttpRequest &request) const;
    // The request's caller and the answer it wants, checked before anything runs.
    RestCall callOf(const HttpRequest &request, const Exposed *exposed, const SchemaSnapshot &schema);
    // Checks the request and hands it to the coroutine that answers it; throws RestError for what
    // fails before. Not a coroutine itself: each frame between a request and its statement costs.
    QCoro::Task<HttpResponse> attempt(const HttpRequest &request, bool function, Exposed *exposed,
                                      const std::shared_ptr<const SchemaSnapshot> &schema);
    // Loads the schema again on a worker (it blocks), unless another request already did.
    QCoro::Task<std::shared_ptr<const SchemaSnapshot>>
    reloadSchema(Exposed &exposed, std::shared_ptr<const SchemaSnapshot> seen);

    Backend *m_backend = nullptr;
    // In the order they were given: the first is the default.
    std::vector<std::unique_ptr<Exposed>> m_exposed;
    RoleTimeouts m_roleTimeouts;
    std::unique_ptr<AsyncConnectionPool> m_connections;
};

} // namespace hl::localbackend::rest
