/*
 * Converts between QString's UTF-16 and one symbol per code point, so that code comparing symbols
 * cannot cut a surrogate pair in half. U+1F600 takes two code units in a QString and one symbol
 * here.
 */
#include "document/diff/symbols.h"

namespace hl::document::diff {

std::u32string toSymbols(const QString &text)
{
    std::u32string symbols;
    symbols.reserve(static_cast<size_t>(text.size()));
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // The bounds check comes before the look ahead, so a high surrogate at the very end falls
        // through and is kept as it is.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            symbols.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            symbols.push_back(c.unicode());
        }
    }
    return symbols;
}

QString fromSymbols(std::u32string_view symbols)
{
    QString text;
    text.reserve(static_cast<qsizetype>(symbols.size()));
    for (const char32_t symbol : symbols) {
        if (QChar::requiresSurrogates(symbol)) {
            text.append(QChar(QChar::highSurrogate(symbol)));
            text.append(QChar(QChar::lowSurrogate(symbol)));
        } else {
            text.append(QChar(static_cast<char16_t>(symbol)));
        }
    }
    return text;
}

} // namespace hl::document::diff
