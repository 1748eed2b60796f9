#pragma once

#include "base/net/http_response.h"
#include "features/spaces/models/youtube_transcript_response.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace hl {

class HttpClient;

// The options of one chunked transcript request.
struct TranscriptRequestOptions
{
    QStringList languages{QStringLiteral("ko"), QStringLiteral("en")};
    int chunkDuration = 45;
    int maxChunkChars = 1200;
    int minChunkChars = 200;
};

// The transcript service: POST "<base>/transcript/chunked" with the URL as the user typed it, as the
// signed-in user (the service serves only the project's users).
class YouTubeTranscriptClient
{
public:
    // Longer than the service's own limit on fetching captions, so its 504 arrives first.
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(90);

    explicit YouTubeTranscriptClient(QUrl baseUrl, std::chrono::milliseconds timeLimit = defaultTimeLimit);
    ~YouTubeTranscriptClient();

    // The transcript, asked with the user's `accessToken`. Throws AppException: the answer's "error"
    // for a 200 without success (or "알 수 없는 오류가 발생했습니다."), "서버 오류 (<status>): <detail
    // or reason>" for another status, the reason of a connection failure, or the time limit passing.
    QCoro::Task<YouTubeTranscriptResponse> fetchChunked(QString url, TranscriptRequestOptions options,
                                                        QString accessToken) const;

    // POST "<base>/transcript/chunked" with `body` and the user's `accessToken`, under the time limit
    // for the whole exchange. Gives the answer whatever its status; throws when none arrives.
    QCoro::Task<HttpResponse> post(QByteArray body, QString accessToken) const;

private:
    QUrl m_baseUrl;
    std::chrono::milliseconds m_timeLimit;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace hl
