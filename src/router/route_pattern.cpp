/*
 * Compares a path with a pattern segment by segment, both cut by segmentsOf(), and collects the
 * parameters on the way.
 */
#include "router/route_pattern.h"

#include <QUrl>

namespace hl {
namespace {

QStringList segmentsOf(const QString &path)
{
    if (path == QLatin1String("/"))
        return {};
    // Drops the first character unchecked, so a pattern must start with a slash; match() tests its
    // path for one. "/board/3" gives "board" and "3".
    return path.mid(1).split(QLatin1Char('/'));
}

} // namespace

RoutePattern::RoutePattern(const QString &pattern) : m_segments(segmentsOf(pattern))
{
}

std::optional<QHash<QString, QString>> RoutePattern::match(const QString &path) const
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList segments = segmentsOf(path);
    if (segments.size() != m_segments.size())
        return std::nullopt;

    QHash<QString, QString> params;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &expected = m_segments[i];
        const QString &actual = segments[i];
        if (expected.startsWith(QLatin1Char(':'))) {
            if (actual.isEmpty())
                return std::nullopt;
            // Decoded after the split, so an encoded slash stays in its segment: "a%2Fb" gives
            // "a/b".
            params.insert(expected.mid(1), QUrl::fromPercentEncoding(actual.toUtf8()));
        } else if (expected != actual) {
            return std::nullopt;
        }
    }
    return params;
}

} // namespace hl
