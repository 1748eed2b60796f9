#pragma once

#include <QPoint>

class QWidget;

namespace hl::test {

// A click at `point` of `window` as the pointer makes it: on the widget drawn on top there, not on a
// widget the test names. False when nothing of the window is there.
bool clickWhereShown(QWidget &window, QPoint point);

} // namespace hl::test
