/*
 * Lets a diff treat whole lines as single symbols and turns the result back into text. One table
 * numbers the lines of both texts, so equal lines get equal symbols, and decoding needs that same
 * table.
 */
#include "document/diff/diff_lines.h"

#include <unordered_map>

namespace hl::document::diff {

namespace {

// A line's number is its index in `lines`. "a\nb\na" becomes 1, 2, 3: the last "a" lacks the
// newline, so it differs from the first. A final newline adds no empty line.
std::u32string encodeLines(std::u32string_view text, std::vector<std::u32string> &lines,
                           std::unordered_map<std::u32string_view, char32_t> &numbers)
{
    std::u32string symbols;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(U'\n', start);
        end = end == std::u32string_view::npos ? text.size() : end + 1;
        const std::u32string_view line = text.substr(start, end - start);
        const auto [it, added] = numbers.try_emplace(line, static_cast<char32_t>(lines.size()));
        if (added)
            lines.emplace_back(line);
        symbols.push_back(it->second);
        start = end;
    }
    return symbols;
}

} // namespace

LinesAsSymbols linesToChars(std::u32string_view text1, std::u32string_view text2)
{
    LinesAsSymbols result;
    result.lines.emplace_back(); // number 0 stays unused
    // Keys view the caller's texts, which outlive this call.
    std::unordered_map<std::u32string_view, char32_t> numbers;
    result.symbols1 = encodeLines(text1, result.lines, numbers);
    result.symbols2 = encodeLines(text2, result.lines, numbers);
    return result;
}

// The numbers are not range-checked, so the runs must still hold symbols made with `lines`.
void charsToLines(SymbolDiffs &diffs, const std::vector<std::u32string> &lines)
{
    for (SymbolDiff &diff : diffs) {
        std::u32string text;
        for (const char32_t number : diff.text)
            text += lines[number];
        diff.text = std::move(text);
    }
}

} // namespace hl::document::diff
