#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace hl {

// The top-left corner of a popup of `size` beside `anchor` (all in one coordinate system): right of
// it with their top edges level, or left of it when the right side would leave `bounds`; then moved
// into `bounds` as far as it fits there, so that it never covers the anchor more than it must.
QPoint besideAnchor(const QRect &anchor, const QSize &size, const QRect &bounds, int gap = 8);

// Puts the window `popup` (a dialog about to open) beside `anchor`, a rectangle in `context`'s
// coordinates, within `context`'s window: it opens there instead of in the window's middle.
void placeBeside(QWidget *popup, const QWidget *context, const QRect &anchor);

} // namespace hl
