#pragma once

#include <QString>

namespace hl {

// An item of a creation run that could not be stored, and why.
struct SpaceCreationFailure
{
    QString item;
    QString reason;

    friend bool operator==(const SpaceCreationFailure &, const SpaceCreationFailure &) = default;
};

} // namespace hl
