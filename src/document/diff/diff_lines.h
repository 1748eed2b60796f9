#pragma once

#include "document/diff/diff_run.h"

#include <string>
#include <string_view>
#include <vector>

namespace hl::document::diff {

// Two texts with each line (newline included) replaced by one symbol, the line's number in `lines`.
// Number 0 is never used, so no line symbol is the null character.
struct LinesAsSymbols
{
    std::u32string symbols1;
    std::u32string symbols2;
    std::vector<std::u32string> lines;
};

LinesAsSymbols linesToChars(std::u32string_view text1, std::u32string_view text2);
// Replaces each line symbol in the runs' texts by its line.
void charsToLines(SymbolDiffs &diffs, const std::vector<std::u32string> &lines);

} // namespace hl::document::diff
