#include "features/spaces/services/transcript_service_endpoint.h"

#include "base/config/configured_web_address.h"

#include <optional>

namespace hl {

namespace {

std::optional<QUrl> &overriddenUrl()
{
    static std::optional<QUrl> url;
    return url;
}

} // namespace

QUrl TranscriptServiceEndpoint::baseUrl()
{
    if (overriddenUrl())
        return *overriddenUrl();
    return configuredWebAddress(QStringLiteral("HL_TRANSCRIPT_BASE_URL"),
                                QStringLiteral("spaces/transcriptBaseUrl"))
        .value_or(QUrl());
}

void TranscriptServiceEndpoint::setBaseUrl(const QUrl &url)
{
    overriddenUrl() = url;
}

void TranscriptServiceEndpoint::resetBaseUrl()
{
    overriddenUrl().reset();
}

} // namespace hl
