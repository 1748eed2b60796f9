#pragma once

#include "base/state/provider.h"

#include <QString>

namespace hl {

// Keyed by note id: whether the signed-in user likes the note; false while nobody is signed in. A
// failed look-up is printed and becomes the error, never "not liked". Invalidate it to ask again.
extern const FutureProviderFamily<bool, QString> noteLikedProvider;

} // namespace hl
