#include "features/ai/similarity/simple_text_processor.h"

namespace hl {

namespace {

bool isAsciiWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// White space as regular expressions of the web define it: the Unicode space separators, the line
// terminators, tab, vertical tab, form feed and the byte order mark. Judged per UTF-16 unit, so a
// surrogate is never white space.
bool isWhiteSpace(char16_t c)
{
    switch (c) {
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
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace

WordCounts SimpleTextProcessor::processText(const QString &text) const
{
    // Lower-case first: a few non-ASCII letters lower-case to ASCII ones (the Kelvin sign to k, a dotted
    // capital I to i and a combining dot) and then survive the clean-up.
    const QString lowered = text.toLower();

    WordCounts counts;
    QString word;
    bool inWhiteSpace = false;
    for (const QChar ch : lowered) {
        const char16_t c = ch.unicode();
        if (isWhiteSpace(c)) {
            if (!inWhiteSpace)
                counts.add(word);
            word.clear();
            inWhiteSpace = true;
        } else if (isAsciiWordCharacter(c)) {
            word.append(ch);
            inWhiteSpace = false;
        }
        // Every other unit is dropped before splitting, so "a,b" stays one word "ab".
    }
    counts.add(word);
    return counts;
}

} // namespace hl
