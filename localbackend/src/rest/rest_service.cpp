/*
 * Serves table and function requests over HTTP from a cached view of the database schemas. start
 * loads a snapshot for each exposed schema and then registers the routes, whose handlers lead to
 * handle. handle runs attempt against the current snapshot, and if a name turns out to be unknown
 * it reloads the schema and tries once more. attempt validates the request through callOf, then
 * picks the coroutine for a function call, a read or a write. Each RestError caught in handle
 * becomes the response.
 */
#include "rest/rest_service.h"

#include "core/backend.h"
#include "core/service_registry.h"
#include "db/database_error.h"
#include "http/bearer_token.h"
#include "rest/rest_error.h"
#include "rest/rpc_endpoint.h"
#include "rest/table_endpoint.h"
#include "rest/table_read.h"

#include <QFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <optional>

using hl::localbackend::rest::RestService;
HL_LOCALBACKEND_SERVICE(RestService);

namespace hl::localbackend::rest {

namespace {

// An expired token gets its own code, PGRST303; the other unusable states share PGRST301 and
// differ only in their message.
RestError tokenError(BearerToken::State state)
{
    const QString message = state == BearerToken::State::Expired ? QStringLiteral("JWT expired")
                            : state == BearerToken::State::BadSignature
                                ? QStringLiteral("JWSError JWSInvalidSignature")
                                : QStringLiteral("Invalid JWT: the token could not be decoded");
    RestError error(
        401, state == BearerToken::State::Expired ? QStringLiteral("PGRST303") : QStringLiteral("PGRST301"),
        message);
    error.withHeader("WWW-Authenticate",
                     "Bearer error=\"invalid_token\", error_description=\"" + message.toUtf8() + '"');
    return error;
}

// Reads name their schema in Accept-Profile and other methods in Content-Profile, so a function
// called by POST uses the latter. An empty result means that the client named none.
QByteArray profileOf(const HttpRequest &request)
{
    const bool reads = request.method == "GET" || request.method == "HEAD";
    return request.header(reads ? QByteArrayLiteral("accept-profile") : QByteArrayLiteral("content-profile"))
        .trimmed();
}

// Whether the client asked for one object; throws 406 for media types this service cannot produce.
// Read in place: every request has an Accept header to look through.
bool wantsSingleObject(const HttpRequest &request)
{
    const QByteArray accept = request.header(QByteArrayLiteral("accept")).trimmed();
    if (accept.isEmpty())
        return false;
    const auto is = [](QByteArrayView type, QByteArrayView name) {
        return type.size() == name.size() && type.compare(name, Qt::CaseInsensitive) == 0;
    };
    bool canAnswer = false;
    QByteArrayView rest = accept;
    // Walks the comma-separated list, dropping parameters after a semicolon, so
    // "application/json;q=0.9" counts as application/json and the weight has no effect. A
    // single-object type wins wherever it stands, which is why a plain JSON match is only noted
    // and the scan goes on. "text/csv, application/json" returns false, and "text/csv" alone ends
    // in the 406.
    while (true) {
        const qsizetype comma = rest.indexOf(',');
        const QByteArrayView part = comma < 0 ? rest : rest.first(comma);
        const qsizetype semicolon = part.indexOf(';');
        const QByteArrayView type = (semicolon < 0 ? part : part.first(semicolon)).trimmed();
        if (is(type, "application/vnd.pgrst.object+json") || is(type, "application/vnd.pgrst.object"))
            return true;
        if (is(type, "application/json") || type == "*/*" || is(type, "application/*"))
            canAnswer = true;
        if (comma < 0)
            break;
        rest = rest.sliced(comma + 1);
    }
    if (!canAnswer)
        throw RestError(
            406, QStringLiteral("PGRST107"),
            QStringLiteral("None of these media types are available: %1").arg(QString::fromUtf8(accept)));
    return false;
}

// A table request's query, with the embeds its options name checked against the select list.
RequestQuery tableQuery(const HttpRequest &request)
{
    RequestQuery query = RequestQuery::parse(request.queryItems());
    // Options of the top level always have their level; only those of embeds need looking up.
    std::optional<QSet<QString>> paths;
    // The paths are computed at the first embedded level and reused for the rest, so a query
    // without embed options skips that work.
    for (const QueryOptions::Level &level : query.options.embedded()) {
        if (!paths)
            paths = query.levelPaths();
        if (!paths->contains(level.path))
            throw RestError(
                400, QStringLiteral("PGRST108"),
                QStringLiteral("'%1' is not an embedded resource in this request").arg(level.path), QString(),
                QStringLiteral("Verify that '%1' is included in the 'select' query parameter.")
                    .arg(level.path));
    }
    return query;
}

// The coroutines a request awaits own its call. Database errors leave them as RestError.
QCoro::Task<HttpResponse> callFunction(RestCall call, QString name)
{
    try {
        RpcEndpoint endpoint(call, name);
        QCoro::Task<HttpResponse> calling = endpoint.call();
        co_return co_await calling;
    } catch (const DatabaseError &error) {
        throw RestError::fromDatabase(error, call.anonymous());
    }
}

// The relation is a reference into the schema snapshot. It stays valid because handle holds the
// shared pointer to that snapshot until this task has finished.
QCoro::Task<HttpResponse> writeTable(RestCall call, const Relation &relation, RequestQuery query)
{
    try {
        TableEndpoint endpoint(call, relation, std::move(query));
        QCoro::Task<HttpResponse> writing = call.request.method == "POST"    ? endpoint.insert()
                                            : call.request.method == "PATCH" ? endpoint.update()
                                                                             : endpoint.remove();
        co_return co_await writing;
    } catch (const DatabaseError &error) {
        throw RestError::fromDatabase(error, call.anonymous());
    }
}

// As many as the worker threads have, so REST and the other services share the cluster's
// connections evenly.
constexpr int restConnections = 8;

} // namespace

// Needs at least one exposed schema, since requests that name none use the first entry. The
// snapshots are loaded before the routes are added, because handle dereferences the current
// snapshot without a null check.
void RestService::start(Backend &backend)
{
    m_backend = &backend;
    // Each entry is allocated separately, so pointers and references to it held by suspended
    // requests do not depend on the vector's storage.
    for (const QString &name : backend.options().exposedSchemas)
        m_exposed.push_back(std::make_unique<Exposed>(name));
    // Named, so the REST connections can be told apart in pg_stat_activity.
    m_connections = std::make_unique<AsyncConnectionPool>(
        backend.connectionInfo() + " application_name=hearthloom-rest", restConnections);
    {
        // The inner scope ends the lease before the routes are registered. Passing nullptr as the
        // seen snapshot is right here, since nothing has been loaded yet.
        auto lease = backend.pool().acquire();
        for (const auto &exposed : m_exposed)
            exposed->schema.reload(lease.connection(), nullptr);
    }
    const QByteArrayList methods{"GET", "HEAD", "POST", "PATCH", "DELETE"};
    backend.gateway().addRoute({{"GET", "HEAD", "POST"},
                                QRegularExpression(QStringLiteral("^/rest/v1/rpc/([^/]+)$")),
                                true,
                                {},
                                [this](HttpRequest request) {
                                    return handle(std::move(request), true);
                                }});
    // The two patterns cannot both match: this one allows no further slash, so /rest/v1/rpc/add
    // reaches only the function route, while /rest/v1/rpc is looked up as a table called rpc.
    backend.gateway().addRoute({methods,
                                QRegularExpression(QStringLiteral("^/rest/v1/([^/]+)$")),
                                true,
                                {},
                                [this](HttpRequest request) {
                                    return handle(std::move(request), false);
                                }});
}

// Owns the request for the whole exchange, so attempt and the calls below it can take it by
// reference.
QCoro::Task<HttpResponse> RestService::handle(HttpRequest request, bool function)
{
    Exposed *exposed = exposedFor(request);
    // A schema that is not exposed is refused once the caller's token has been checked; until then
    // the request stands on the default one.
    Exposed &serving = exposed ? *exposed : *m_exposed.front();
    // This shared pointer keeps the snapshot alive even if another request's reload replaces the
    // cached one meanwhile.
    std::shared_ptr<const SchemaSnapshot> schema = serving.schema.current();
    try {
        // The try block covers both ways of failing: attempt throws directly while it checks the
        // request, and the coroutine it returns delivers its exception at the co_await.
        QCoro::Task<HttpResponse> answering = attempt(request, function, exposed, schema);
        co_return co_await answering;
    } catch (const RestError &error) {
        // An unknown name falls out of the handler instead of being retried inside it, because C++
        // does not allow co_await in a catch block.
        if (!error.isUnknownName())
            co_return error.toResponse();
    }
    // The schema may have changed since the cache was read: look again, once.
    QCoro::Task<std::shared_ptr<const SchemaSnapshot>> reloading = reloadSchema(serving, schema);
    schema = co_await reloading;
    // The second attempt repeats all checks, including the token. An unknown name is now answered
    // like any other error, which limits a request to one reload.
    try {
        QCoro::Task<HttpResponse> answering = attempt(request, function, exposed, schema);
        co_return co_await answering;
    } catch (const RestError &error) {
        co_return error.toResponse();
    }
}

RestService::Exposed *RestService::exposedFor(const HttpRequest &request) const
{
    const QByteArray profile = profileOf(request);
    if (profile.isEmpty())
        return m_exposed.front().get();
    for (const auto &exposed : m_exposed) {
        // The comparison is exact, so a profile differing only in letter case counts as not
        // exposed.
        if (exposed->name == profile)
            return exposed.get();
    }
    return nullptr;
}

QCoro::Task<std::shared_ptr<const SchemaSnapshot>>
RestService::reloadSchema(Exposed &exposed, std::shared_ptr<const SchemaSnapshot> seen)
{
    // The task captures the seen snapshot by value, so the worker has its own hold on it. Awaiting
    // the future suspends only this request while the load blocks the worker.
    QFuture<std::shared_ptr<const SchemaSnapshot>> loading =
        QtConcurrent::run(&m_backend->gateway().workers(), [this, &exposed, seen] {
            try {
                auto lease = m_backend->pool().acquire();
                return exposed.schema.reload(lease.connection(), seen);
            } catch (const DatabaseError &) {
                // With the old snapshot returned, the second attempt normally fails on the same
                // name, and the client gets that error rather than the database's.
                return seen; // the request then answers with what the known schema says
            }
        });
    co_return co_await loading;
}

// The order of checks decides which error a client sees: a bad token gives 401 even when the
// schema or the Accept header is wrong too. Past the schema check, the exposed pointer is known
// not to be null.
RestCall RestService::callOf(const HttpRequest &request, const Exposed *exposed, const SchemaSnapshot &schema)
{
    BearerToken token = BearerToken::from(request, m_backend->jwt());
    if (!token.usable())
        throw tokenError(token.state);
    if (!exposed) {
        QStringList names;
        for (const auto &each : m_exposed)
            names << QString::fromUtf8(each->name);
        throw RestError(406, QStringLiteral("PGRST106"),
                        QStringLiteral("Invalid schema: %1").arg(QString::fromUtf8(profileOf(request))),
                        QString(),
                        QStringLiteral("Only the following schemas are exposed: %1")
                            .arg(names.join(QStringLiteral(", "))));
    }
    // Braced initialisers are evaluated left to right, and wantsSingleObject may still throw its
    // 406 here, before any transaction has begun.
    return RestCall{request,
                    *m_connections,
                    m_roleTimeouts,
                    schema,
                    std::move(token.caller),
                    Preferences::from(request),
                    wantsSingleObject(request),
                    m_backend->options().maxRows};
}

QCoro::Task<HttpResponse> RestService::attempt(const HttpRequest &request, bool function, Exposed *exposed,
                                               const std::shared_ptr<const SchemaSnapshot> &schema)
{
    // Must come first: it throws when the exposed pointer is null, which the read branch below
    // relies on when it dereferences that pointer.
    RestCall call = callOf(request, exposed, *schema);
    const QString name = request.captures.value(0);
    if (function)
        return callFunction(std::move(call), name);
    const auto relation = schema->relations.constFind(name);
    // Tables are looked up before the query is parsed, so an unknown table leads to a reload even
    // if the query is malformed as well. Unknown functions are reported later, by RpcEndpoint.
    if (relation == schema->relations.constEnd())
        throw RestError::unknownName(
            404, QStringLiteral("PGRST205"),
            QStringLiteral("Could not find the table '%1.%2' in the schema cache").arg(schema->name, name));
    RequestQuery query = tableQuery(request);
    if (request.method == "GET" || request.method == "HEAD") {
        // The statements get the same snapshot that the relation came from, before readTable uses
        // them.
        exposed->readStatements.useSchema(schema);
        return readTable(std::move(call), *relation, std::move(query), exposed->readStatements);
    }
    return writeTable(std::move(call), *relation, std::move(query));
}

} // namespace hl::localbackend::rest
