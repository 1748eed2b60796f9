/*
 * Derives a changed AnonymousState from an existing one, leaving the original untouched.
 */
#include "features/board/models/anonymous_state.h"

namespace hl {

AnonymousState AnonymousState::copyWith(bool newIsAnonymous, std::optional<QString> newName) const
{
    return {newIsAnonymous, newName ? std::move(newName) : name};
}

} // namespace hl
