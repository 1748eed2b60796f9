/*
 * Looks for one long stretch that two texts share, so that a diff can be split around it.
 * halfMatch sorts the texts by length and runs seededMatch from two places in the longer one; each
 * run finds its seed in the shorter text and grows every hit in both directions. The longer result
 * wins, and its parts are swapped back into the caller's order at the end.
 */
#include "document/diff/half_match.h"

#include "document/diff/diff_common.h"

namespace hl::document::diff {

namespace {

// The best match seeded by the quarter of `longText` that starts at `seedStart`, as parts of the
// long text first and the short one second.
std::optional<HalfMatch> seededMatch(std::u32string_view longText, std::u32string_view shortText,
                                     size_t seedStart)
{
    const std::u32string_view seed = longText.substr(seedStart, longText.size() / 4);
    std::optional<HalfMatch> best;
    size_t bestLength = 0;
    size_t found = shortText.find(seed);
    while (found != std::u32string_view::npos) {
        const size_t after = commonPrefix(longText.substr(seedStart), shortText.substr(found));
        // Growing left stops where the prefixes before the seed differ, so `before` never exceeds
        // `seedStart` or `found` and the subtractions below cannot wrap.
        const size_t before = commonSuffix(longText.substr(0, seedStart), shortText.substr(0, found));
        if (bestLength < before + after) {
            bestLength = before + after;
            best = HalfMatch{.prefix1 = longText.substr(0, seedStart - before),
                             .suffix1 = longText.substr(seedStart + after),
                             .prefix2 = shortText.substr(0, found - before),
                             .suffix2 = shortText.substr(found + after),
                             .common = shortText.substr(found - before, before + after)};
        }
        // Stepping by one instead of the seed's length also tries hits that overlap.
        found = shortText.find(seed, found + 1);
    }
    if (bestLength * 2 >= longText.size())
        return best;
    return std::nullopt;
}

} // namespace

std::optional<HalfMatch> halfMatch(std::u32string_view text1, std::u32string_view text2)
{
    const bool firstIsLonger = text1.size() > text2.size();
    const std::u32string_view longText = firstIsLonger ? text1 : text2;
    const std::u32string_view shortText = firstIsLonger ? text2 : text1;
    // At least four symbols keep the seed from being empty.
    if (longText.size() < 4 || shortText.size() * 2 < longText.size())
        return std::nullopt;

    // With 8 symbols the seeds cover [2, 4) and [4, 6), and a shared stretch of 4 must contain one
    // of them whole.
    const std::optional<HalfMatch> second = seededMatch(longText, shortText, (longText.size() + 3) / 4);
    const std::optional<HalfMatch> third = seededMatch(longText, shortText, (longText.size() + 1) / 2);
    std::optional<HalfMatch> match;
    if (second && third)
        match = second->common.size() > third->common.size() ? second : third;
    else
        match = second ? second : third;
    if (!match)
        return std::nullopt;
    if (firstIsLonger)
        return match;
    return HalfMatch{.prefix1 = match->prefix2,
                     .suffix1 = match->suffix2,
                     .prefix2 = match->prefix1,
                     .suffix2 = match->suffix1,
                     .common = match->common};
}

} // namespace hl::document::diff
