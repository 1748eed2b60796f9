#pragma once

class QDialog;
class QWidget;

namespace hl {

// Shows `dialog` as a card in the middle of `context`'s window, over a dimmed layer that covers the
// whole window: the page under it cannot be reached while it is open, and a press on the layer outside
// the dialog rejects it, as its own close would. The layer goes with the dialog once it is finished.
// Wait for the dialog with awaitDialog, which then only waits. Returns the layer ("dialogBarrier").
QWidget *showOverWindow(QDialog *dialog, QWidget *context);

} // namespace hl
