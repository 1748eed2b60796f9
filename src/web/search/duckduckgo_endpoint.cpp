/*
 * Supplies the search address with its public default, and a provider whose factory makes the
 * endpoint as a shared object.
 */
#include "web/search/duckduckgo_endpoint.h"

namespace hl::web {

DuckDuckGoEndpoint::DuckDuckGoEndpoint()
    : ConfiguredEndpoint(QStringLiteral("HL_DUCKDUCKGO_URL"), QStringLiteral("web/duckduckgoUrl"),
                         QUrl(QStringLiteral("https://html.duckduckgo.com/html/")))
{
}

const Provider<std::shared_ptr<DuckDuckGoEndpoint>> duckDuckGoEndpointProvider{[](Ref &) {
    return std::make_shared<DuckDuckGoEndpoint>();
}};

} // namespace hl::web
