#pragma once

#include "base/config/configured_endpoint.h"
#include "base/state/provider.h"

#include <memory>

namespace hl {

// Where the transcript service answers: setUrl() on this object (tests), the variable
// HL_TRANSCRIPT_BASE_URL (process environment or the app's `.env`, written by the local backend), the
// QSettings key "spaces/transcriptBaseUrl". The service is the deployment's own and has no public
// default: without any of them the URL is empty and every transcript request fails.
class TranscriptServiceEndpoint : public ConfiguredEndpoint
{
public:
    TranscriptServiceEndpoint();
};

// The transcript service's address of one app (or test), shared by space creation and editing.
extern const Provider<std::shared_ptr<TranscriptServiceEndpoint>> transcriptServiceEndpointProvider;

} // namespace hl
