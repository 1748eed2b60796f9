#pragma once

#include "base/config/configured_endpoint.h"
#include "base/state/provider.h"

#include <memory>

namespace hl::web {

// Where DuckDuckGo's HTML results are asked for: setUrl() on this object (tests point it at a loopback
// fake), the variable HL_DUCKDUCKGO_URL (process environment or the app's `.env`), the QSettings key
// "web/duckduckgoUrl", the public endpoint.
class DuckDuckGoEndpoint : public ConfiguredEndpoint
{
public:
    DuckDuckGoEndpoint();
};

// The search engine's address of one app (or test).
extern const Provider<std::shared_ptr<DuckDuckGoEndpoint>> duckDuckGoEndpointProvider;

} // namespace hl::web
