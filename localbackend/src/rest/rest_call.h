#pragma once

#include "core/caller.h"
#include "db/connection_pool.h"
#include "http/http_request.h"
#include "rest/preferences.h"
#include "rest/schema_snapshot.h"

namespace hl::localbackend::rest {

// Everything one REST request carries into an endpoint.
struct RestCall
{
    const HttpRequest &request;
    ConnectionPool &pool;
    const SchemaSnapshot &schema;
    Caller caller;
    Preferences preferences;
    bool singular = false; // Accept: application/vnd.pgrst.object+json
    bool head = false;

    bool anonymous() const { return caller.isAnonymous(); }
};

} // namespace hl::localbackend::rest
