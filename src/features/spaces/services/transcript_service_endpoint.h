#pragma once

#include <QUrl>

namespace hl {

// Where the transcript service answers. The first of these that is set wins: setBaseUrl() in this
// process (tests), the variable HL_TRANSCRIPT_BASE_URL (process environment or the app's `.env`,
// written by the local backend), the QSettings key "spaces/transcriptBaseUrl". The service is the
// deployment's own and has no public default: without any of them the URL is empty and every
// transcript request fails.
class TranscriptServiceEndpoint
{
public:
    static QUrl baseUrl();
    static void setBaseUrl(const QUrl &url);
    static void resetBaseUrl();
};

} // namespace hl
