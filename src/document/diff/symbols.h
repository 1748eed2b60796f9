#pragma once

#include <QString>

#include <string>

namespace hl::document::diff {

// UTF-16 to code points and back, losslessly: a lone surrogate stays a symbol of its own instead of
// becoming U+FFFD, so that the texts of a diff add up to exactly the texts compared.
std::u32string toSymbols(const QString &text);
QString fromSymbols(std::u32string_view symbols);

} // namespace hl::document::diff
