#include "document/diff/diff_common.h"

#include <algorithm>

namespace hl::document::diff {

size_t commonPrefix(std::u32string_view a, std::u32string_view b)
{
    const auto [endA, endB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<size_t>(endA - a.begin());
}

size_t commonSuffix(std::u32string_view a, std::u32string_view b)
{
    const auto [endA, endB] = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    return static_cast<size_t>(endA - a.rbegin());
}

size_t commonOverlap(std::u32string_view a, std::u32string_view b)
{
    if (a.empty() || b.empty())
        return 0;
    // Only the last min(|a|, |b|) symbols of a can overlap.
    const size_t length = std::min(a.size(), b.size());
    a = a.substr(a.size() - length);
    b = b.substr(0, length);
    if (a == b)
        return length;
    // Grow a candidate end of a, jumping to where it next occurs in b: far fewer comparisons than
    // trying every length.
    size_t best = 0;
    size_t candidate = 1;
    while (candidate <= length) {
        const size_t found = b.find(a.substr(a.size() - candidate));
        if (found == std::u32string_view::npos)
            return best;
        candidate += found;
        if (candidate > length)
            return best;
        if (found == 0 || a.substr(a.size() - candidate) == b.substr(0, candidate)) {
            best = candidate;
            ++candidate;
        }
    }
    return best;
}

} // namespace hl::document::diff
