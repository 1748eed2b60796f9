#pragma once

#include "base/state/provider.h"

#include <QDateTime>

#include <functional>

namespace hl {

// The time the board's relative times ("방금전", "3분 전", ...) are counted to: the current time, or
// another where a test sets one.
extern const Provider<std::function<QDateTime()>> boardClock;

} // namespace hl
