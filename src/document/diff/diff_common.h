#pragma once

#include <cstddef>
#include <string_view>

namespace hl::document::diff {

// Length of the longest common start of two texts.
size_t commonPrefix(std::u32string_view a, std::u32string_view b);
// Length of the longest common end of two texts.
size_t commonSuffix(std::u32string_view a, std::u32string_view b);
// Length of the longest end of `a` that is also the start of `b`.
size_t commonOverlap(std::u32string_view a, std::u32string_view b);

} // namespace hl::document::diff
