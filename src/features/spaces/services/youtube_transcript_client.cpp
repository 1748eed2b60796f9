#include "features/spaces/services/youtube_transcript_client.h"

#include "base/error/app_exception.h"
#include "base/net/http_client.h"
#include "base/net/http_error.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hl {

namespace {

QString reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 404:
        return QStringLiteral("Not Found");
    case 422:
        return QStringLiteral("Unprocessable Entity");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return QString::number(status);
    }
}

AppException serverError(int status, const QByteArray &body)
{
    const QJsonValue detail = QJsonDocument::fromJson(body)[u"detail"];
    return AppException(QStringLiteral("서버 오류 (%1): %2")
                            .arg(status)
                            .arg(detail.isString() ? detail.toString() : reasonPhrase(status)));
}

// One JSON value as compact text.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

YouTubeTranscriptResponse transcriptOf(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw AppException(QStringLiteral("응답을 읽을 수 없습니다: ") + parseError.errorString());
    const QJsonObject answer = document.object();
    if (answer.value(u"success") != QJsonValue(true)) {
        const QJsonValue error = answer.value(u"error");
        throw AppException(error.isString() ? error.toString()
                                            : QStringLiteral("알 수 없는 오류가 발생했습니다."));
    }
    return YouTubeTranscriptResponse::fromJson(answer);
}

QCoro::Task<YouTubeTranscriptResponse> send(std::shared_ptr<HttpClient> http, HttpRequest request)
{
    HttpResponse response;
    try {
        response = co_await http->send(std::move(request));
    } catch (const HttpError &error) {
        if (error.kind() == HttpError::Kind::Status)
            throw serverError(error.status(), error.body());
        throw;
    }
    if (response.status != 200)
        throw serverError(response.status, response.body);
    co_return transcriptOf(response.body);
}

} // namespace

YouTubeTranscriptClient::YouTubeTranscriptClient(QUrl baseUrl, std::chrono::milliseconds timeLimit)
    : m_baseUrl(std::move(baseUrl)), m_timeLimit(timeLimit), m_http(std::make_shared<HttpClient>())
{
}

YouTubeTranscriptClient::~YouTubeTranscriptClient() = default;

QCoro::Task<YouTubeTranscriptResponse>
YouTubeTranscriptClient::fetchChunked(QString url, TranscriptRequestOptions options) const
{
    if (!m_baseUrl.isValid() || m_baseUrl.host().isEmpty())
        throw AppException(QStringLiteral("The transcript service's address is not set."));
    // Written by hand: the service documents this key order, and QJsonObject would sort the keys.
    const QByteArray body = "{\"url\":" + jsonText(QJsonValue(url)) +
                            ",\"languages\":" + jsonText(QJsonArray::fromStringList(options.languages)) +
                            ",\"chunk_duration\":" + QByteArray::number(options.chunkDuration) +
                            ",\"max_chunk_chars\":" + QByteArray::number(options.maxChunkChars) +
                            ",\"min_chunk_chars\":" + QByteArray::number(options.minChunkChars) + "}";
    HttpRequest request;
    request.method = "POST";
    request.url = llm::endpointUrl(m_baseUrl, QStringLiteral("/transcript/chunked"));
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    request.body = body;
    request.timeout = m_timeLimit;
    request.timeLimit = HttpRequest::TimeLimit::WholeExchange;
    return send(m_http, std::move(request));
}

} // namespace hl
