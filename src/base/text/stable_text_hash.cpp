/*
 * Folds the text's UTF-8 bytes one by one into 32 bits, then clears the top bit.
 */
#include "base/text/stable_text_hash.h"

#include <QByteArray>

namespace hl {

quint32 stableTextHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // Without the cast, a signed char above 0x7F would be sign-extended and change the high
        // bits too.
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return hash & 0x7fffffffu;
}

} // namespace hl
