/*
 * Walks a pattern from its start and collects characters up to the first one with a special
 * meaning.
 */
#include "http/route_prefix.h"

namespace hl::localbackend {

QString literalPrefix(const QRegularExpression &pattern)
{
    const QString text = pattern.pattern();
    if (pattern.patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption) ||
        text.contains(QLatin1Char('|')))
        return {};
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    QString prefix;
    // For `^/a/bc?d` the loop collects `/a/bc`, meets the `?` and drops the `c`, which gives
    // `/a/b`. A `+` needs its character at least once, so nothing is dropped for it.
    for (qsizetype i = text.startsWith(QLatin1Char('^')) ? 1 : 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!special.contains(c)) {
            prefix += c;
            continue;
        }
        // A quantifier may leave out the character before it.
        if (c == QLatin1Char('?') || c == QLatin1Char('*') || c == QLatin1Char('{'))
            prefix.chop(1);
        break;
    }
    return prefix;
}

} // namespace hl::localbackend
