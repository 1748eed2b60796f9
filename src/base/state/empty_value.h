#pragma once

namespace hl {

// The value of a view model whose state only tells loading, done or failed.
struct EmptyValue
{
    friend bool operator==(EmptyValue, EmptyValue) = default;
};

} // namespace hl
