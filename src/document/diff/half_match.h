#pragma once

#include <optional>
#include <string_view>

namespace hl::document::diff {

// A common middle at least half as long as the longer text, and the parts around it.
struct HalfMatch
{
    std::u32string_view prefix1;
    std::u32string_view suffix1;
    std::u32string_view prefix2;
    std::u32string_view suffix2;
    std::u32string_view common;
};

// Looks for a shared substring at least half the longer text long, seeded by the quarter of the
// longer text starting at its second and at its third quarter. A speed-up only: the diff around the
// match may be longer than the shortest one. The views point into the given texts.
std::optional<HalfMatch> halfMatch(std::u32string_view text1, std::u32string_view text2);

} // namespace hl::document::diff
