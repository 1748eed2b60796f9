/*
 * Escapes literal text one character at a time for like/ilike patterns; likeContaining then adds
 * unescaped `%` at both ends, so `50%` becomes `%50\%%`.
 */
#include "backend/rest/like_pattern.h"

namespace hl::backend {

QString likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'*') {
            out += u'_';
            continue;
        }
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString likeContaining(const QString &text)
{
    return u'%' + likeLiteral(text) + u'%';
}

} // namespace hl::backend
