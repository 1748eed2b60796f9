#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace hl::localbackend {

// A request header's name in lower case, the way requests keep them. The names clients send with
// nearly every request come from one shared table, so reading a head makes no copy of them.
QByteArray lowerCaseHeaderName(QByteArrayView name);

inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Whether `text` equals `lowerCase` (in lower case already) when read without regard to case.
// Inline: a request's headers are held against a name several times for every request.
inline bool equalsLowerCase(QByteArrayView text, QByteArrayView lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (asciiLower(text[i]) != lowerCase[i])
            return false;
    }
    return true;
}

} // namespace hl::localbackend
