/*
 * Moves two indexes inward past white space and returns a view into the caller's text, which must
 * outlive it; an all-blank text gives an empty view.
 */
#include "document/white_space.h"

namespace hl::document {

namespace {

// QChar::isSpace() does not count U+FEFF, so it is tested apart.
bool isWhiteSpace(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

} // namespace

QStringView trimWhiteSpace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace hl::document
