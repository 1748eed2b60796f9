/*
 * Recognises video addresses, cuts the video id out of them and formats seconds as a clock text.
 * Both patterns are anchored at the start only, so trailing text is accepted.
 */
#include "features/spaces/services/youtube_links.h"

#include <QRegularExpression>

#include <cmath>

namespace hl::youtube_links {

bool isValidYouTubeUrl(const QString &url)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(https?://)?(www\\.)?(youtube\\.com/(watch\\?v=|embed/)|youtu\\.be/)[a-z0-9_-]{11}"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(url).hasMatch();
}

std::optional<QString> videoIdOf(const QString &url)
{
    // "v=" may follow other parameters: "watch?t=5&v=abcdefghijk" gives "abcdefghijk".
    static const QRegularExpression pattern(
        QStringLiteral(
            "^(?:https?://)?(?:(?:www|m)\\.)?(?:youtube\\.com/(?:watch\\?(?:.*&)?v=|embed/|shorts/)|"
            "youtu\\.be/)([A-Za-z0-9_-]{11})"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(url.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString formatDuration(double seconds)
{
    // Both parts are rounded down, so 119.9 gives 1 and 59, "01:59".
    const qint64 minutes = qint64(std::floor(seconds / 60));
    const qint64 rest = qint64(std::floor(std::fmod(seconds, 60)));
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace hl::youtube_links
