/*
 * Apart from lowered(), which leaves its work to Qt, the functions here judge one UTF-16 unit at a
 * time with isWhiteSpace().
 */
#include "base/text/pattern_text.h"

namespace hl::pattern_text {

bool isWhiteSpace(QChar c)
{
    switch (c.unicode()) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        // Both bounds are inclusive, so U+200B, the zero width space, does not count.
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

QString trimmed(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isWhiteSpace(text.at(first)))
        ++first;
    // Stops at first, not at 0: in a text of white space only, first has already reached last and
    // the result is empty.
    while (last > first && isWhiteSpace(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QString withoutWhiteSpace(const QString &text)
{
    // Written in place into a buffer of the full length: searches strip whole documents with this.
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    qsizetype kept = 0;
    for (const QChar c : text) {
        if (!isWhiteSpace(c))
            to[kept++] = c;
    }
    out.truncate(kept);
    return out;
}

QStringList splitAtWhiteSpace(const QString &text)
{
    QStringList pieces;
    QString piece;
    // Starts false, so in " a" the leading space closes the still empty piece, giving "" and "a".
    bool inWhiteSpace = false;
    for (const QChar c : text) {
        if (isWhiteSpace(c)) {
            // Only the first unit of a run ends a piece: "a  b" gives "a" and "b" with nothing
            // between.
            if (!inWhiteSpace)
                pieces.append(piece);
            piece.clear();
            inWhiteSpace = true;
        } else {
            piece.append(c);
            inWhiteSpace = false;
        }
    }
    pieces.append(piece);
    return pieces;
}

QString lowered(const QString &text)
{
    return text.toLower();
}

} // namespace hl::pattern_text
