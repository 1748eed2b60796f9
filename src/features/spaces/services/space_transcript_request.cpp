#include "features/spaces/services/space_transcript_request.h"

#include "base/config/configured_web_address.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/net/http_client.h"
#include "base/net/http_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace hl {

namespace {

QUrl &overriddenBaseUrl()
{
    static QUrl url;
    return url;
}

// A field of the wrong kind makes the whole answer unusable; a missing one reads as empty.
QString textField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw AppException(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

EditTranscript parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (!document.isObject())
        throw AppException(QStringLiteral("unreadable answer: ") + error.errorString());
    const QJsonObject answer = document.object();
    EditTranscript transcript{.videoId = textField(answer, QStringLiteral("video_id")),
                              .originalUrl = textField(answer, QStringLiteral("original_url")),
                              .title = textField(answer, QStringLiteral("title")),
                              .author = textField(answer, QStringLiteral("author")),
                              .chunkTexts = {}};
    const QJsonValue chunks = answer.value(QStringLiteral("chunks"));
    if (!chunks.isUndefined() && !chunks.isNull() && !chunks.isArray())
        throw AppException(QStringLiteral("\"chunks\" is not a list"));
    for (const QJsonValue &chunk : chunks.toArray()) {
        if (!chunk.isObject())
            throw AppException(QStringLiteral("a chunk is not an object"));
        transcript.chunkTexts << textField(chunk.toObject(), QStringLiteral("text"));
    }
    return transcript;
}

} // namespace

QUrl SpaceTranscriptRequest::baseUrl()
{
    if (!overriddenBaseUrl().isEmpty())
        return overriddenBaseUrl();
    return configuredWebAddress(QStringLiteral("HL_TRANSCRIPT_BASE_URL"),
                                QStringLiteral("spaces/transcriptBaseUrl"))
        .value_or(QUrl());
}

void SpaceTranscriptRequest::setBaseUrl(const QUrl &url)
{
    overriddenBaseUrl() = url;
}

QCoro::Task<std::optional<EditTranscript>> SpaceTranscriptRequest::fetch(QString url)
{
    try {
        const QUrl base = baseUrl();
        if (base.isEmpty())
            throw AppException(QStringLiteral("자막 서비스 주소가 설정되지 않았습니다"));
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(base.toString() + QStringLiteral("/transcript/chunked"));
        request.headers = {{"Content-Type", "application/json"}};
        request.body =
            QJsonDocument(QJsonObject{{QStringLiteral("url"), url}}).toJson(QJsonDocument::Compact);
        request.timeout = timeLimit;
        HttpClient http;
        try {
            const HttpResponse response = co_await http.send(request);
            co_return parse(response.body);
        } catch (const HttpError &error) {
            if (error.status() != 0)
                co_return std::nullopt; // the service refused the address: dropped quietly
            throw;
        }
    } catch (...) {
        printLine(QStringLiteral("YouTube 자막 추출 오류: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

} // namespace hl
