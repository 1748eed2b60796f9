#pragma once

class QWidget;

namespace hl {

// Takes `widget` off the screen and out of its parent now, and deletes it from the event loop: for a
// widget rebuilt from inside a handler that it, or a child of it, may be running (a click that
// changed what the widget shows). Null does nothing.
void removeLater(QWidget *widget);

} // namespace hl
