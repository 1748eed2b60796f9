/*
 * Parses an address, picks the part where its host and path form keep the video id, and returns
 * that part only if it has the shape of an id. Any other input gives an empty string.
 */
#include "transcript/youtube_video_id.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace hl::localbackend {

namespace {

bool isVideoId(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

QString youtubeVideoId(const QString &text)
{
    QString trimmed = text.trimmed();
    // An address pasted without a scheme, such as "youtu.be/…", would otherwise parse as a bare
    // path with no host.
    if (!trimmed.contains(QStringLiteral("://")))
        trimmed.prepend(QStringLiteral("https://"));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
        return {};
    const QString host = url.host().toLower();
    const QStringList path = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString id;
    if (host == u"youtu.be" || host == u"www.youtu.be") {
        // value() gives an empty string when the path is too short, which the final check turns
        // away.
        id = path.value(0);
    } else if (host == u"youtube.com" || host.endsWith(QStringLiteral(".youtube.com"))) {
        if (path.value(0) == u"watch")
            id = QUrlQuery(url).queryItemValue(QStringLiteral("v"));
        else if (path.value(0) == u"embed" || path.value(0) == u"shorts" || path.value(0) == u"live")
            id = path.value(1);
    }
    return isVideoId(id) ? id : QString();
}

} // namespace hl::localbackend
