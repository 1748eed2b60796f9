/*
 * Posts a video address as JSON to the transcript service and turns the answer into an
 * EditTranscript. The parsing helpers throw on a malformed answer, and the fetch catches that
 * together with a missing service address or a failed request, logs it and returns nullopt. An
 * empty result is therefore the one sign of failure a caller has to check.
 */
#include "features/spaces/services/space_transcript_request.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/spaces/services/youtube_transcript_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace hl {

namespace {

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
    // Covers two cases at once: a syntax error yields a null document, and valid JSON with an
    // array at the top is no object either.
    if (!document.isObject())
        throw AppException(QStringLiteral("unreadable answer: ") + error.errorString());
    const QJsonObject answer = document.object();
    EditTranscript transcript{.videoId = textField(answer, QStringLiteral("video_id")),
                              .originalUrl = textField(answer, QStringLiteral("original_url")),
                              .title = textField(answer, QStringLiteral("title")),
                              .author = textField(answer, QStringLiteral("author")),
                              .chunkTexts = {}};
    const QJsonValue chunks = answer.value(QStringLiteral("chunks"));
    // Checked before the loop because toArray() gives an empty array for other kinds, which would
    // let a wrong answer pass as a video without chunks. A missing or null list is accepted and
    // leaves chunkTexts empty.
    if (!chunks.isUndefined() && !chunks.isNull() && !chunks.isArray())
        throw AppException(QStringLiteral("\"chunks\" is not a list"));
    for (const QJsonValue &chunk : chunks.toArray()) {
        if (!chunk.isObject())
            throw AppException(QStringLiteral("a chunk is not an object"));
        // A chunk without text still adds an entry, so positions match the answer:
        // [{"text":"a"},{}] gives "a" and an empty string.
        transcript.chunkTexts << textField(chunk.toObject(), QStringLiteral("text"));
    }
    return transcript;
}

} // namespace

QCoro::Task<std::optional<EditTranscript>> SpaceTranscriptRequest::fetch(QUrl serviceUrl, QString url,
                                                                         QString accessToken)
{
    try {
        if (serviceUrl.isEmpty())
            throw AppException(QStringLiteral("자막 서비스 주소가 설정되지 않았습니다"));
        const YouTubeTranscriptClient client(serviceUrl, timeLimit);
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("url"), url}}).toJson(QJsonDocument::Compact);
        const HttpResponse response = co_await client.post(body, accessToken);
        if (response.status != 200)
            co_return std::nullopt; // the service refused the address: dropped quietly
        // Parsing stays inside the try, so one bad field discards the whole transcript instead of
        // returning part of it.
        co_return parse(response.body);
    } catch (...) {
        // No captions: the caller records the link as failed, which the user sees.
        printWarning(QStringLiteral("YouTube 자막 추출 오류: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

} // namespace hl
