#pragma once

namespace hl {

// How alike two texts are, from 0 to 1 in steps of 0.01.
struct PlagiarismResult
{
    double similarity = 0.0;

    friend bool operator==(const PlagiarismResult &, const PlagiarismResult &) = default;
};

} // namespace hl
