#include "document/similarity/simple_text_processor.h"

#include "base/text/pattern_text.h"

namespace hl {

namespace {

bool isAsciiWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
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
        if (pattern_text::isWhiteSpace(ch)) {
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
