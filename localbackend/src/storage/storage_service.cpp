/*
 * Creates the storage handlers at start and registers their routes under /storage/v1/object/. A
 * request goes from the gateway through a route's lambda to the reader, writer or remover, which
 * were all built from the same pool, token codec and file store. The groups captured by a route's
 * pattern carry the bucket and, where there is one, the object name.
 */
#include "storage/storage_service.h"

#include "core/backend.h"
#include "core/service_registry.h"
#include "storage/earlier_layout.h"
#include "storage/object_files.h"
#include "storage/object_reader.h"
#include "storage/object_remover.h"
#include "storage/object_writer.h"
#include "storage/storage_parts.h"

#include <QRegularExpression>

namespace hl::localbackend {

namespace {

// The largest object an upload may carry: the gateway holds a request whole before its handler runs.
constexpr qint64 maxObjectBytes = qint64(1024) * 1024 * 1024;

// Storage checks the bearer token itself; the hosted gateway asks no API key here.
Route storageRoute(QByteArray method, const char *pattern, Route::Handler handler,
                   qint64 maxBodyBytes = Route::defaultMaxBodyBytes)
{
    Route route;
    route.methods = {std::move(method)};
    // With this option (.+) also matches line breaks, so a name holding one still reaches the
    // handler, which can then judge it.
    route.path = QRegularExpression(QStringLiteral("/storage/v1/object/") + QLatin1String(pattern),
                                    QRegularExpression::DotMatchesEverythingOption);
    route.requiresApiKey = false;
    route.handler = std::move(handler);
    route.maxBodyBytes = maxBodyBytes;
    return route;
}

} // namespace

// Defaulted here and not in the header, because unique_ptr needs the complete handler types to
// delete them.
StorageService::StorageService() = default;
StorageService::~StorageService() = default;

void StorageService::start(Backend &backend)
{
    // Must exist before the parts, which hold a reference to it. As the first member it is also
    // destroyed last, after the handlers that use it.
    m_files = std::make_unique<ObjectFiles>(backend.dataDir());
    // Runs before any route is added, so no storage request is routed here while files are being
    // moved.
    moveEarlierLayout(backend.pool(), *m_files, backend.dataDir());
    const StorageParts parts{backend.pool(), backend.jwt(), *m_files};
    m_writer = std::make_unique<ObjectWriter>(parts);
    m_reader = std::make_unique<ObjectReader>(parts);
    m_remover = std::make_unique<ObjectRemover>(parts);

    // The lambdas copy these raw pointers, so the routes are usable only as long as this service
    // keeps the handlers alive.
    const ObjectWriter *writer = m_writer.get();
    const ObjectReader *reader = m_reader.get();
    const ObjectRemover *remover = m_remover.get();
    Gateway &gateway = backend.gateway();
    // The fixed words come first: a bucket cannot be named "list", "public" or "authenticated".
    gateway.addRoute(
        storageRoute("POST", "list/([^/]+)/?", [reader](const HttpRequest &r) { return reader->list(r); }));
    gateway.addRoute(storageRoute("GET", "public/([^/]+)/(.+)",
                                  [reader](const HttpRequest &r) { return reader->downloadPublic(r); }));
    gateway.addRoute(storageRoute("GET", "authenticated/([^/]+)/(.+)",
                                  [reader](const HttpRequest &r) { return reader->download(r); }));
    gateway.addRoute(
        storageRoute("GET", "([^/]+)/(.+)", [reader](const HttpRequest &r) { return reader->download(r); }));
    gateway.addRoute(storageRoute(
        "POST", "([^/]+)/(.+)", [writer](const HttpRequest &r) { return writer->upload(r); },
        maxObjectBytes));
    // The bucket group stops at the first slash and the name takes the rest: avatars/a/b.png gives
    // "avatars" and "a/b.png". Both writing routes raise the body limit to 1,073,741,824 bytes;
    // the others keep the default.
    gateway.addRoute(storageRoute(
        "PUT", "([^/]+)/(.+)", [writer](const HttpRequest &r) { return writer->update(r); }, maxObjectBytes));
    gateway.addRoute(
        storageRoute("DELETE", "([^/]+)/?", [remover](const HttpRequest &r) { return remover->remove(r); }));
}

HL_LOCALBACKEND_SERVICE(StorageService);

} // namespace hl::localbackend
