#pragma once

#include "support/llm_fakes/fake_http_server.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

namespace hl::test {

// The video site as the local backend's caption script sees it, on loopback: the player answer
// (title, author, caption tracks) and the caption downloads. A video can be set to fail (500), to
// stay silent (the connection stays open, nothing is answered) or to be held: its player requests
// wait unanswered until release(), then it answers as a set video. Unknown videos are unplayable.
class FakeCaptionSource
{
public:
    struct Line
    {
        double start = 0;
        double duration = 0;
        QString text;
    };
    struct Video
    {
        QString title;
        QString author;
        QString language = QStringLiteral("ko");
        QList<Line> lines;
    };

    // The one source of a test executable. The first call also points HL_CAPTION_UPSTREAM_URL at it,
    // so it must come before the local backend starts (its child processes inherit the variable).
    static FakeCaptionSource &shared();

    void setVideo(const QString &videoId, const Video &video);
    void setFailing(const QString &videoId);
    void setSilent(const QString &videoId);
    void setHeld(const QString &videoId, const Video &video);
    // Answers the held requests and every later one of held videos.
    void release();
    void clear();

    QUrl url() const { return m_server.url(); }
    // How many player requests asked for this video.
    int lookups(const QString &videoId) const;

private:
    FakeCaptionSource();
    void answer(const RecordedRequest &request, QTcpSocket *socket);

    enum class Behaviour { Answer, Fail, Silent, Hold };
    struct Entry
    {
        Behaviour behaviour = Behaviour::Answer;
        Video video;
    };

    struct Held
    {
        RecordedRequest request;
        QPointer<QTcpSocket> socket;
    };

    FakeHttpServer m_server;
    QHash<QString, Entry> m_videos;
    QList<Held> m_held;
};

} // namespace hl::test
