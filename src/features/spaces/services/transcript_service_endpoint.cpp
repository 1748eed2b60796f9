/*
 * Names the environment variable and the settings key under which the transcript service's address
 * is looked up, and builds the endpoint object.
 */
#include "features/spaces/services/transcript_service_endpoint.h"

namespace hl {

TranscriptServiceEndpoint::TranscriptServiceEndpoint()
    : ConfiguredEndpoint(QStringLiteral("HL_TRANSCRIPT_BASE_URL"), QStringLiteral("spaces/transcriptBaseUrl"))
{
}

const Provider<std::shared_ptr<TranscriptServiceEndpoint>> transcriptServiceEndpointProvider{[](Ref &) {
    return std::make_shared<TranscriptServiceEndpoint>();
}};

} // namespace hl
