#pragma once

#include "core/service.h"
#include "http/http_response.h"
#include "rest/schema_cache.h"

namespace hl::localbackend {
class Backend;
struct HttpRequest;
} // namespace hl::localbackend

namespace hl::localbackend::rest {

// /rest/v1: tables, views and functions of the public schema, in the hosted REST dialect. Each
// request runs in one transaction as its caller, so the schema's policies decide.
class RestService : public Service
{
public:
    void start(Backend &backend) override;

private:
    HttpResponse handle(const HttpRequest &request, bool function);
    HttpResponse attempt(const HttpRequest &request, bool function, const SchemaSnapshot &schema);

    Backend *m_backend = nullptr;
    SchemaCache m_schema;
};

} // namespace hl::localbackend::rest
