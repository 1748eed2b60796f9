/*
 * Mixes the text in unsigned 32-bit arithmetic, where overflow simply wraps; empty text hashes to
 * 0.
 */
#include "features/calendar/views/stable_hash.h"

#include <QChar>

namespace hl {

quint32 stableHashOf(QStringView text)
{
    quint32 hash = 0;
    for (const QChar unit : text) {
        hash += unit.unicode();
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

} // namespace hl
