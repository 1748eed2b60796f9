#pragma once

#include <QString>

#include <optional>

namespace hl {

// Whether the board posts under an alias, and the alias. The alias outlives switching the mode off,
// so the next time it is switched on the last one is still known.
struct AnonymousState
{
    bool isAnonymous = false;
    std::optional<QString> name;

    // isAnonymous is always replaced; the name only when one is given.
    AnonymousState copyWith(bool newIsAnonymous, std::optional<QString> newName = std::nullopt) const;

    friend bool operator==(const AnonymousState &, const AnonymousState &) = default;
};

} // namespace hl
