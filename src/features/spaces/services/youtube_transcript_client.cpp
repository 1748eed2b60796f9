/*
 * Asks the transcript service for a video's captions in one JSON POST and turns the answer into a
 * response object or an exception. fetchChunked() builds the body, post() sends it, and
 * transcriptFrom() awaits the answer and sorts it by status. Callers with their own body can use
 * post() alone and judge the status themselves.
 */
#include "features/spaces/services/youtube_transcript_client.h"

#include "base/error/app_exception.h"
#include "base/net/http_client.h"
#include "features/ai/services/own_service_exchange.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hl {

namespace {

// One JSON value as compact text.
QByteArray jsonText(const QJsonValue &value)
{
    // The value is wrapped in an array because QJsonDocument takes only an array or object at the
    // top; the outer brackets are then cut off. The text a"b becomes ["a\"b"] and leaves "a\"b",
    // quoted and escaped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

YouTubeTranscriptResponse transcriptOf(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw AppException(QStringLiteral("응답을 읽을 수 없습니다: ") + parseError.errorString());
    return YouTubeTranscriptResponse::fromJson(ownServiceSuccess(document.object()));
}

// Takes the task by value, so the pending request lives in this coroutine's frame until it is
// answered.
QCoro::Task<YouTubeTranscriptResponse> transcriptFrom(QCoro::Task<HttpResponse> answering)
{
    const HttpResponse response = co_await answering;
    if (response.status != 200)
        throw ownServiceRefusal(QStringLiteral("서버 오류"), response, QStringLiteral("detail"));
    co_return transcriptOf(response.body);
}

} // namespace

YouTubeTranscriptClient::YouTubeTranscriptClient(QUrl baseUrl, std::chrono::milliseconds timeLimit)
    : m_baseUrl(std::move(baseUrl)), m_timeLimit(timeLimit), m_http(std::make_shared<HttpClient>())
{
}

YouTubeTranscriptClient::~YouTubeTranscriptClient() = default;

QCoro::Task<YouTubeTranscriptResponse> YouTubeTranscriptClient::fetchChunked(QString url,
                                                                             TranscriptRequestOptions options,
                                                                             QString accessToken) const
{
    // fetchChunked() is no coroutine itself: this throws at the call, before a task exists or
    // anything is sent.
    if (!m_baseUrl.isValid() || m_baseUrl.host().isEmpty())
        throw AppException(QStringLiteral("The transcript service's address is not set."));
    // Written by hand: the service documents this key order, and QJsonObject would sort the keys.
    const QByteArray body = "{\"url\":" + jsonText(QJsonValue(url)) +
                            ",\"languages\":" + jsonText(QJsonArray::fromStringList(options.languages)) +
                            ",\"chunk_duration\":" + QByteArray::number(options.chunkDuration) +
                            ",\"max_chunk_chars\":" + QByteArray::number(options.maxChunkChars) +
                            ",\"min_chunk_chars\":" + QByteArray::number(options.minChunkChars) + "}";
    return transcriptFrom(post(body, std::move(accessToken)));
}

QCoro::Task<HttpResponse> YouTubeTranscriptClient::post(QByteArray body, QString accessToken) const
{
    HttpRequest request;
    request.method = "POST";
    request.url = llm::endpointUrl(m_baseUrl, QStringLiteral("/transcript/chunked"));
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    // An empty token sends no Authorization header at all rather than a bare "Bearer ".
    if (!accessToken.isEmpty())
        request.headers.append({"Authorization", "Bearer " + accessToken.toUtf8()});
    request.body = std::move(body);
    request.timeout = m_timeLimit;
    request.timeLimit = HttpRequest::TimeLimit::WholeExchange;
    return exchangeWithOwnService(m_http, std::move(request));
}

} // namespace hl
