#pragma once

#include "document/diff/diff_run.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace hl::document::diff {

// The diff of two symbol texts: trims the common ends, takes the shortcuts (one text inside the
// other, a shared middle half, line mode for long texts) and otherwise finds the middle snake of
// Myers' O(ND) algorithm and recurses on both halves. When the deadline passes, the remaining parts
// become plain delete+insert pairs: a valid, coarser diff.
class DiffEngine
{
public:
    using Clock = std::chrono::steady_clock;

    // No deadline: the shortest diff however long it takes, and no half-match shortcut (which may
    // miss the shortest diff).
    DiffEngine() = default;
    explicit DiffEngine(Clock::time_point deadline);

    // `lineMode`: diff long texts line by line first, then the changed lines character-wise.
    SymbolDiffs diff(std::u32string_view text1, std::u32string_view text2, bool lineMode) const;

private:
    SymbolDiffs compute(std::u32string_view text1, std::u32string_view text2, bool lineMode) const;
    SymbolDiffs diffByLines(std::u32string_view text1, std::u32string_view text2) const;
    SymbolDiffs bisect(std::u32string_view text1, std::u32string_view text2) const;
    SymbolDiffs split(std::u32string_view text1, std::u32string_view text2, size_t x, size_t y) const;
    bool expired() const;

    std::optional<Clock::time_point> m_deadline;
};

} // namespace hl::document::diff
