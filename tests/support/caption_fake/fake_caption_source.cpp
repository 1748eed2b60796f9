/*
 * Plays the video site's player and caption endpoints from a table keyed by video id. Requests
 * arrive at answer(), which finds the id, looks up its entry and replies, fails, stays quiet or
 * queues the request. A setter replaces the whole entry for its id, so the last call wins.
 * release() turns held entries into answering ones and sends the queued requests through answer()
 * again.
 */
#include "support/caption_fake/fake_caption_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace hl::test {

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject playerAnswer(const QString &videoId, const FakeCaptionSource::Video &video)
{
    // The caption request made from this address brings the id back in its v parameter, which is
    // where answer() looks for it.
    const QString trackUrl =
        QStringLiteral("https://www.youtube.com/api/timedtext?v=%1&lang=%2").arg(videoId, video.language);
    const QJsonObject track{
        {QStringLiteral("baseUrl"), trackUrl},
        {QStringLiteral("languageCode"), video.language},
        {QStringLiteral("name"), QJsonObject{{QStringLiteral("simpleText"), video.language}}},
        {QStringLiteral("vssId"), QString(QLatin1Char('.') + video.language)}};
    // The length is a fixed text of 600 seconds, whatever the lines of the video add up to.
    return {
        {QStringLiteral("playabilityStatus"), QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")}}},
        {QStringLiteral("videoDetails"),
         QJsonObject{{QStringLiteral("videoId"), videoId},
                     {QStringLiteral("title"), video.title},
                     {QStringLiteral("author"), video.author},
                     {QStringLiteral("lengthSeconds"), QStringLiteral("600")}}},
        {QStringLiteral("captions"),
         QJsonObject{{QStringLiteral("playerCaptionsTracklistRenderer"),
                      QJsonObject{{QStringLiteral("captionTracks"), QJsonArray{track}}}}}}};
}

QJsonObject captionAnswer(const FakeCaptionSource::Video &video)
{
    QJsonArray events;
    // Seconds become whole milliseconds with the fraction cut off: a start of 1.5 gives 1500.
    for (const FakeCaptionSource::Line &line : video.lines)
        events.append(QJsonObject{
            {QStringLiteral("tStartMs"), qint64(line.start * 1000)},
            {QStringLiteral("dDurationMs"), qint64(line.duration * 1000)},
            {QStringLiteral("segs"), QJsonArray{QJsonObject{{QStringLiteral("utf8"), line.text}}}}});
    return {{QStringLiteral("events"), events}};
}

} // namespace

FakeCaptionSource &FakeCaptionSource::shared()
{
    static FakeCaptionSource source;
    return source;
}

FakeCaptionSource::FakeCaptionSource()
    : m_server([this](const RecordedRequest &request, QTcpSocket *socket) { answer(request, socket); })
{
    // The server member is already constructed at this point, so its address can be published.
    qputenv("HL_CAPTION_UPSTREAM_URL", m_server.url().toString().toUtf8());
}

void FakeCaptionSource::setVideo(const QString &videoId, const Video &video)
{
    m_videos.insert(videoId, Entry{Behaviour::Answer, video});
}

void FakeCaptionSource::setFailing(const QString &videoId)
{
    m_videos.insert(videoId, Entry{Behaviour::Fail, {}});
}

void FakeCaptionSource::setSilent(const QString &videoId)
{
    m_videos.insert(videoId, Entry{Behaviour::Silent, {}});
}

void FakeCaptionSource::setHeld(const QString &videoId, const Video &video)
{
    m_videos.insert(videoId, Entry{Behaviour::Hold, video});
}

void FakeCaptionSource::release()
{
    // The entries must change before the queue is replayed: answer() looks them up again and would
    // put requests of a video still on Hold straight back into the queue.
    for (Entry &entry : m_videos) {
        if (entry.behaviour == Behaviour::Hold)
            entry.behaviour = Behaviour::Answer;
    }
    // The queue is emptied before the loop, so nothing that answer() appends can disturb the list
    // being walked.
    for (const Held &held : std::exchange(m_held, {})) {
        // The pointer turns null when the socket is deleted, so a client that has gone is skipped.
        if (held.socket)
            answer(held.request, held.socket);
    }
}

void FakeCaptionSource::clear()
{
    // Queued requests are dropped without an answer, and every id counts as unknown from here on.
    // The server's record of requests stays, so lookups() still includes earlier ones.
    m_videos.clear();
    m_held.clear();
}

int FakeCaptionSource::lookups(const QString &videoId) const
{
    int count = 0;
    for (const RecordedRequest &request : m_server.requests())
        if (request.path.endsWith(QStringLiteral("/player")) &&
            request.json().value(u"videoId").toString() == videoId)
            ++count;
    return count;
}

void FakeCaptionSource::answer(const RecordedRequest &request, QTcpSocket *socket)
{
    const bool player = request.path.endsWith(QStringLiteral("/player"));
    // Player requests carry the id in their JSON body, caption downloads in the query.
    const QString videoId = player ? request.json().value(u"videoId").toString()
                                   : request.query.queryItemValue(QStringLiteral("v"));
    const auto entry = m_videos.constFind(videoId);
    if (entry == m_videos.constEnd()) {
        // The refusal is in the body; the HTTP status is still 200, unlike the 500 of a failing
        // video.
        const QJsonObject unplayable{
            {QStringLiteral("playabilityStatus"),
             QJsonObject{{QStringLiteral("status"), QStringLiteral("ERROR")},
                         {QStringLiteral("reason"), QStringLiteral("Video unavailable")}}}};
        FakeHttpServer::respond(socket, 200, "application/json", json(unplayable));
        return;
    }
    switch (entry->behaviour) {
    case Behaviour::Silent:
        return;
    case Behaviour::Hold:
        // Caption downloads of a held video are queued here as well as player requests.
        m_held.append({request, socket});
        return;
    case Behaviour::Fail:
        FakeHttpServer::respond(socket, 500, "application/json", "{\"error\":{\"code\":500}}");
        return;
    case Behaviour::Answer:
        FakeHttpServer::respond(
            socket, 200, "application/json",
            json(player ? playerAnswer(videoId, entry->video) : captionAnswer(entry->video)));
        return;
    }
}

} // namespace hl::test
