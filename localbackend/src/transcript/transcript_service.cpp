/*
 * Serves a POST route that turns a video address into timed caption chunks as JSON. mount() must
 * run before any request, as it sets the token checker and the caption fetcher that transcript()
 * uses. A request passes the caller, address and queue checks in that order, so a refused one
 * starts no fetch. It then waits for its turn, fetches, cuts the captions and answers; the turns
 * are the state that requests share.
 */
#include "transcript/transcript_service.h"

#include "http/gateway.h"
#include "project_services/service_caller.h"
#include "transcript/caption_fetch.h"
#include "transcript/transcript_chunker.h"
#include "transcript/youtube_video_id.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>

namespace hl::localbackend {

namespace {

constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(60);

// Text that is no number, zero and negative values fall back to the default: "250" gives 250 ms,
// "1m" and "0" give 60 s.
std::chrono::milliseconds configuredTimeLimit()
{
    bool ok = false;
    const qint64 given = qEnvironmentVariable("HL_TRANSCRIPT_TIME_LIMIT_MS").toLongLong(&ok);
    return ok && given > 0 ? std::chrono::milliseconds(given) : defaultTimeLimit;
}

// An unset or empty environment variable leaves the directory compiled in through the macro of the
// same name.
QString scriptDir()
{
    const QString given = qEnvironmentVariable("HL_TRANSCRIPT_SCRIPT_DIR");
    return given.isEmpty() ? QStringLiteral(HL_TRANSCRIPT_SCRIPT_DIR) : given;
}

HttpResponse failure(int status, const QString &detail)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("detail"), detail}});
}

// Keeps the caller's order, which is the order of preference, and drops entries that do not look
// like a language code: "en-US" and "zh_Hant" stay, "english" goes. When nothing is left, Korean
// and then English are asked for.
QStringList languagesOf(const QJsonObject &body)
{
    QStringList languages;
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})?$"));
    for (const QJsonValue &value : body.value(u"languages").toArray())
        if (code.match(value.toString()).hasMatch())
            languages.append(value.toString());
    return languages.isEmpty() ? QStringList{QStringLiteral("ko"), QStringLiteral("en")} : languages;
}

// A missing or non-numeric member keeps its default. The maximum is settled first because it
// bounds the minimum: a body with only "max_chunk_chars": 100 lowers the default minimum of 200 to
// 100.
ChunkLimits limitsOf(const QJsonObject &body)
{
    ChunkLimits limits;
    limits.chunkDuration = qMax(1.0, body.value(u"chunk_duration").toDouble(limits.chunkDuration));
    limits.maxChunkChars = qMax(1, body.value(u"max_chunk_chars").toInt(limits.maxChunkChars));
    limits.minChunkChars =
        qBound(0, body.value(u"min_chunk_chars").toInt(limits.minChunkChars), limits.maxChunkChars);
    return limits;
}

// The link's time is cut to whole seconds, so a chunk from 83.9 s links to t=83s and playback
// begins just before its text. A video id holds no percent sign, so the second arg() can only fill
// %2.
QJsonObject chunkJson(const TranscriptChunk &chunk, const QString &videoId)
{
    return {
        {QStringLiteral("text"), chunk.text},
        {QStringLiteral("start_time"), chunk.startTime},
        {QStringLiteral("end_time"), chunk.endTime},
        {QStringLiteral("duration"), chunk.endTime - chunk.startTime},
        {QStringLiteral("youtube_url"), QStringLiteral("https://www.youtube.com/watch?v=%1&t=%2s")
                                            .arg(videoId)
                                            .arg(qint64(chunk.startTime))},
        {QStringLiteral("word_count"), int(chunk.text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size())},
        {QStringLiteral("char_count"), int(chunk.text.size())}};
}

} // namespace

// Defined here, where CaptionFetch is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
TranscriptService::TranscriptService() = default;
TranscriptService::~TranscriptService() = default;

void TranscriptService::mount(ProjectServiceHost &host)
{
    m_tokens = &host.tokens;
    m_fetch = std::make_unique<CaptionFetch>(scriptDir(), configuredTimeLimit());
    Route route;
    route.methods = {QByteArrayLiteral("POST")};
    route.path = QRegularExpression(QStringLiteral("/transcript-service/transcript/chunked/?"));
    // Like the functions, it checks the caller's token itself and asks no API key.
    route.requiresApiKey = false;
    // The handler keeps a bare pointer to this service, so the service must outlive the route.
    route.asyncHandler = [this](HttpRequest request) {
        return transcript(std::move(request));
    };
    host.gateway.addRoute(std::move(route));
}

QCoro::Task<HttpResponse> TranscriptService::transcript(HttpRequest request)
{
    // Only the project's users make this host fetch captions.
    QCoro::Task<ServiceCaller> checking = ServiceCaller::of(request, *m_tokens);
    const ServiceCaller caller = co_await std::move(checking);
    if (!caller.isSignedIn())
        co_return failure(401, QStringLiteral("Sign in first"));
    // A body that is not a JSON object reads as an empty one and ends in the 400 below for want of
    // an address.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString url = body.value(u"url").toString().trimmed();
    const QString videoId = youtubeVideoId(url);
    if (videoId.isEmpty())
        co_return failure(400, QStringLiteral("Not a YouTube video address: %1").arg(url));
    // Past the line a request is refused, not kept: each waiting one holds a connection open.
    if (!m_turns.canQueue())
        co_return failure(503, QStringLiteral("Too many transcripts are being fetched; try again shortly"));
    // Nothing is awaited between canQueue() and take(), so on the event loop no other request can
    // use up the place just checked.
    co_await m_turns.take();
    // Set up only once the turn is held, so that refused requests give none back; from here every
    // way out, the failed fetch included, returns the turn.
    const auto turnDone = qScopeGuard([this] { m_turns.done(); });
    FetchedCaptions captions;
    try {
        QCoro::Task<FetchedCaptions> fetching = m_fetch->run(videoId, languagesOf(body));
        captions = co_await fetching;
    } catch (const CaptionFetchError &error) {
        co_return failure(error.status, error.detail);
    }
    const QList<TranscriptChunk> chunks = chunkTranscript(captions.segments, limitsOf(body));
    QJsonArray chunkList;
    for (const TranscriptChunk &chunk : chunks)
        chunkList.append(chunkJson(chunk, videoId));
    // The latest end of all segments, not the end of the last: captions at 0 s for 10 s and at 3 s
    // for 2 s give 10. Without segments it stays 0.
    double totalDuration = 0;
    for (const CaptionSegment &segment : captions.segments)
        totalDuration = qMax(totalDuration, segment.start + segment.duration);
    co_return HttpResponse::json(
        200, QJsonObject{{QStringLiteral("success"), true},
                         {QStringLiteral("video_id"), videoId},
                         {QStringLiteral("original_url"), url},
                         {QStringLiteral("title"), captions.title},
                         {QStringLiteral("author"), captions.author},
                         {QStringLiteral("language"), captions.language},
                         {QStringLiteral("total_duration"), totalDuration},
                         {QStringLiteral("chunk_count"), int(chunks.size())},
                         {QStringLiteral("chunking_strategy"), QStringLiteral("time_and_length")},
                         {QStringLiteral("chunks"), chunkList}});
}

} // namespace hl::localbackend
