#pragma once

#include "base/state/provider.h"

#include <QUrl>

namespace hl {

// The address the project's backend is served from: the only storage whose public pictures the board
// draws (see drawableImageAddress).
extern const Provider<QUrl> boardImageOrigin;

} // namespace hl
