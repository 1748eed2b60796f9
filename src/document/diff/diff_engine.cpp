/*
 * Computes a diff by dividing the texts until each piece is trivial. The public entry trims the
 * shared ends and hands the middle to compute, which settles easy cases itself and otherwise picks
 * a route: a shared middle, whole lines, or the cut that bisect finds. Those routes call diff
 * again on the parts and concatenate the results in text order, and each level that finds a
 * difference ends with a merge cleanup. The engine's only state is an absolute deadline, so the
 * whole recursion shares one time budget.
 */
#include "document/diff/diff_engine.h"

#include "document/diff/diff_cleanup.h"
#include "document/diff/diff_common.h"
#include "document/diff/diff_lines.h"
#include "document/diff/half_match.h"

#include <vector>

namespace hl::document::diff {

namespace {

// Texts longer than this on both sides are diffed by lines first in line mode.
constexpr size_t lineModeThreshold = 100;

// Each run copies its text, because the views may point into buffers that diffByLines clears or
// drops. Skipping empty text lets callers pass trimmed ends of length zero unchecked.
void append(SymbolDiffs &diffs, DiffOperation operation, std::u32string_view text)
{
    if (!text.empty())
        diffs.append({operation, std::u32string(text)});
}

} // namespace

DiffEngine::DiffEngine(Clock::time_point deadline) : m_deadline(deadline)
{
}

// bisect asks once per round of its search, so work can pass the deadline by the rest of a round.
// Without a deadline the clock is not read.
bool DiffEngine::expired() const
{
    return m_deadline && Clock::now() > *m_deadline;
}

SymbolDiffs DiffEngine::diff(std::u32string_view text1, std::u32string_view text2, bool lineMode) const
{
    SymbolDiffs diffs;
    if (text1 == text2) {
        append(diffs, DiffOperation::Equal, text1);
        return diffs;
    }
    const size_t prefix = commonPrefix(text1, text2);
    const std::u32string_view commonStart = text1.substr(0, prefix);
    text1.remove_prefix(prefix);
    text2.remove_prefix(prefix);
    // Measured after the prefix is gone, so the two cannot overlap: "aa" and "aaa" share a prefix
    // of 2, which leaves "" and "a" with a suffix of 0. On the full texts the suffix would be 2 as
    // well and count the same symbols twice.
    const size_t suffix = commonSuffix(text1, text2);
    const std::u32string_view commonEnd = text1.substr(text1.size() - suffix);
    text1.remove_suffix(suffix);
    text2.remove_suffix(suffix);

    append(diffs, DiffOperation::Equal, commonStart);
    diffs.append(compute(text1, text2, lineMode));
    append(diffs, DiffOperation::Equal, commonEnd);
    // Parts diffed separately can meet with the same kind of run, say a deletion on both sides of
    // a cut; this joins them.
    cleanupMerge(diffs);
    return diffs;
}

// Two texts with no common start or end.
SymbolDiffs DiffEngine::compute(std::u32string_view text1, std::u32string_view text2, bool lineMode) const
{
    SymbolDiffs diffs;
    if (text1.empty()) {
        append(diffs, DiffOperation::Insert, text2);
        return diffs;
    }
    if (text2.empty()) {
        append(diffs, DiffOperation::Delete, text1);
        return diffs;
    }

    const bool firstIsLonger = text1.size() > text2.size();
    const std::u32string_view longText = firstIsLonger ? text1 : text2;
    const std::u32string_view shortText = firstIsLonger ? text2 : text1;
    // For "xaby" and "ab" the search gives 1, so the runs are delete "x", equal "ab", delete "y".
    // With the texts swapped, the outer two are insertions.
    if (const size_t at = longText.find(shortText); at != std::u32string_view::npos) {
        const DiffOperation around = firstIsLonger ? DiffOperation::Delete : DiffOperation::Insert;
        append(diffs, around, longText.substr(0, at));
        append(diffs, DiffOperation::Equal, shortText);
        append(diffs, around, longText.substr(at + shortText.size()));
        return diffs;
    }
    // Also keeps two single symbols away from bisect: there maxD would be 1 and vLength 2, so the
    // seed at offset + 1 would fall outside the arrays.
    if (shortText.size() == 1) {
        // Not inside the other text, so nothing in common.
        append(diffs, DiffOperation::Delete, text1);
        append(diffs, DiffOperation::Insert, text2);
        return diffs;
    }

    if (m_deadline) {
        if (const std::optional<HalfMatch> match = halfMatch(text1, text2)) {
            diffs = diff(match->prefix1, match->prefix2, lineMode);
            diffs.append({DiffOperation::Equal, std::u32string(match->common)});
            diffs.append(diff(match->suffix1, match->suffix2, lineMode));
            return diffs;
        }
    }

    // Lengths count what is left after trimming: two texts of 5000 symbols that differ in a
    // stretch of 60 skip line mode.
    if (lineMode && text1.size() > lineModeThreshold && text2.size() > lineModeThreshold)
        return diffByLines(text1, text2);
    return bisect(text1, text2);
}

SymbolDiffs DiffEngine::diffByLines(std::u32string_view text1, std::u32string_view text2) const
{
    const LinesAsSymbols encoded = linesToChars(text1, text2);
    SymbolDiffs diffs = diff(encoded.symbols1, encoded.symbols2, false);
    // Must come before cleanupSemantic, which looks for short equalities: while encoded, a whole
    // line is only one symbol long.
    charsToLines(diffs, encoded.lines);
    // Lines that match by chance (blank ones, a lone brace) would cut changes into pieces.
    cleanupSemantic(diffs);

    // Diff each replaced block again, character by character.
    diffs.append({DiffOperation::Equal, {}}); // a sentinel that closes the last block
    qsizetype pointer = 0;
    qsizetype countDelete = 0;
    qsizetype countInsert = 0;
    std::u32string textDelete;
    std::u32string textInsert;
    while (pointer < diffs.size()) {
        switch (diffs[pointer].operation) {
        case DiffOperation::Insert:
            ++countInsert;
            textInsert += diffs[pointer].text;
            break;
        case DiffOperation::Delete:
            ++countDelete;
            textDelete += diffs[pointer].text;
            break;
        case DiffOperation::Equal:
            // The counts cover the runs since the last equality, so they are also the distance
            // back to the block's first run. A block of only deletions or only insertions has
            // nothing to compare and stays as it is.
            if (countDelete >= 1 && countInsert >= 1) {
                pointer -= countDelete + countInsert;
                diffs.remove(pointer, countDelete + countInsert);
                const SymbolDiffs block = diff(textDelete, textInsert, false);
                // Leaves pointer on the equality that closed the block, so the increment below
                // moves past it and the new runs are not visited again.
                for (const SymbolDiff &run : block)
                    diffs.insert(pointer++, run);
            }
            countDelete = 0;
            countInsert = 0;
            textDelete.clear();
            textInsert.clear();
            break;
        }
        ++pointer;
    }
    diffs.removeLast();
    return diffs;
}

// Myers' middle snake, searched from both ends at once; the halves on each side of it are diffed on
// their own.
SymbolDiffs DiffEngine::bisect(std::u32string_view text1, std::u32string_view text2) const
{
    const auto length1 = static_cast<std::ptrdiff_t>(text1.size());
    const auto length2 = static_cast<std::ptrdiff_t>(text2.size());
    // Replacing everything takes length1 + length2 edits, and each search covers half of them,
    // rounded up: lengths 5 and 4 give 5 rounds.
    const std::ptrdiff_t maxD = (length1 + length2 + 1) / 2;
    const std::ptrdiff_t offset = maxD;
    const std::ptrdiff_t vLength = 2 * maxD;
    // v1[offset + k]: furthest x reached on diagonal k from the start; v2 the same from the end.
    std::vector<std::ptrdiff_t> v1(static_cast<size_t>(vLength), -1);
    std::vector<std::ptrdiff_t> v2(static_cast<size_t>(vLength), -1);
    // Round 0 looks only at diagonal 0 and reads its start from diagonal 1, so this seed makes the
    // path begin at x = 0.
    v1[static_cast<size_t>(offset + 1)] = 0;
    v2[static_cast<size_t>(offset + 1)] = 0;
    const std::ptrdiff_t delta = length1 - length2;
    // With an odd delta the forward path meets the reverse one; with an even delta the reverse
    // path meets the forward one.
    const bool forwardMeets = delta % 2 != 0;
    // Diagonals that ran off the grid are not searched again.
    std::ptrdiff_t k1Start = 0;
    std::ptrdiff_t k1End = 0;
    std::ptrdiff_t k2Start = 0;
    std::ptrdiff_t k2End = 0;
    const auto at = [](std::vector<std::ptrdiff_t> &v, std::ptrdiff_t index) -> std::ptrdiff_t & {
        return v[static_cast<size_t>(index)];
    };
    const auto symbol1 = [&](std::ptrdiff_t i) {
        return text1[static_cast<size_t>(i)];
    };
    const auto symbol2 = [&](std::ptrdiff_t i) {
        return text2[static_cast<size_t>(i)];
    };

    for (std::ptrdiff_t d = 0; d < maxD; ++d) {
        if (expired())
            break;
        // Diagonal k holds the points where x - y = k. After d edits only diagonals of the same
        // parity as d are reachable, hence the step of 2; the slots in between still hold the
        // previous round, so one array is enough.
        for (std::ptrdiff_t k1 = -d + k1Start; k1 <= d - k1End; k1 += 2) {
            const std::ptrdiff_t k1Offset = offset + k1;
            std::ptrdiff_t x1 = 0;
            // Continues from the neighbour that got further. Coming from k + 1 is an insertion and
            // leaves x unchanged; coming from k - 1 is a deletion and adds one. On the outermost
            // diagonals only the inner neighbour is used.
            if (k1 == -d || (k1 != d && at(v1, k1Offset - 1) < at(v1, k1Offset + 1)))
                x1 = at(v1, k1Offset + 1);
            else
                x1 = at(v1, k1Offset - 1) + 1;
            std::ptrdiff_t y1 = x1 - k1;
            while (x1 < length1 && y1 < length2 && symbol1(x1) == symbol2(y1)) {
                ++x1;
                ++y1;
            }
            at(v1, k1Offset) = x1;
            if (x1 > length1) {
                k1End += 2; // ran off the right
            } else if (y1 > length2) {
                k1Start += 2; // ran off the bottom
            } else if (forwardMeets) {
                // The same diagonal in the reverse search's numbering. With lengths 7 and 4, delta
                // is 3; the point x = 3, y = 2 lies on k1 = 1, and counted from the ends it is 4
                // and 2, so k2 = 2 = 3 - 1. v2 also counts from the end, so its x is subtracted
                // from length1 before the two are compared.
                const std::ptrdiff_t k2Offset = offset + delta - k1;
                if (k2Offset >= 0 && k2Offset < vLength && at(v2, k2Offset) != -1) {
                    const std::ptrdiff_t x2 = length1 - at(v2, k2Offset);
                    if (x1 >= x2)
                        return split(text1, text2, static_cast<size_t>(x1), static_cast<size_t>(y1));
                }
            }
        }
        // The same search over the texts read backwards: x2 and y2 count symbols already consumed
        // from the ends.
        for (std::ptrdiff_t k2 = -d + k2Start; k2 <= d - k2End; k2 += 2) {
            const std::ptrdiff_t k2Offset = offset + k2;
            std::ptrdiff_t x2 = 0;
            if (k2 == -d || (k2 != d && at(v2, k2Offset - 1) < at(v2, k2Offset + 1)))
                x2 = at(v2, k2Offset + 1);
            else
                x2 = at(v2, k2Offset - 1) + 1;
            std::ptrdiff_t y2 = x2 - k2;
            while (x2 < length1 && y2 < length2 && symbol1(length1 - x2 - 1) == symbol2(length2 - y2 - 1)) {
                ++x2;
                ++y2;
            }
            at(v2, k2Offset) = x2;
            if (x2 > length1) {
                k2End += 2;
            } else if (y2 > length2) {
                k2Start += 2;
            } else if (!forwardMeets) {
                const std::ptrdiff_t k1Offset = offset + delta - k2;
                if (k1Offset >= 0 && k1Offset < vLength && at(v1, k1Offset) != -1) {
                    const std::ptrdiff_t x1 = at(v1, k1Offset);
                    // This is x1 - k1, as k1Offset already includes offset.
                    const std::ptrdiff_t y1 = offset + x1 - k1Offset;
                    if (x1 >= length1 - x2)
                        return split(text1, text2, static_cast<size_t>(x1), static_cast<size_t>(y1));
                }
            }
        }
    }
    // Out of time, or no common symbol at all.
    SymbolDiffs diffs;
    append(diffs, DiffOperation::Delete, text1);
    append(diffs, DiffOperation::Insert, text2);
    return diffs;
}

// Diffs the parts before and after the point (x, y) separately. Neither may exceed its text's
// length, or substr throws.
SymbolDiffs DiffEngine::split(std::u32string_view text1, std::u32string_view text2, size_t x, size_t y) const
{
    SymbolDiffs diffs = diff(text1.substr(0, x), text2.substr(0, y), false);
    diffs.append(diff(text1.substr(x), text2.substr(y), false));
    return diffs;
}

} // namespace hl::document::diff
