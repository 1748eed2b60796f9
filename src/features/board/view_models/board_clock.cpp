/*
 * Supplies a function that reads the current UTC time at each call.
 */
#include "features/board/view_models/board_clock.h"

namespace hl {

const Provider<std::function<QDateTime()>> boardClock{[](Ref &) {
    return std::function<QDateTime()>([] { return QDateTime::currentDateTimeUtc(); });
}};

} // namespace hl
