#pragma once

class QWidget;

namespace hl {

// Gives a dialog (a QMessageBox, say) the light dialog's own background and text colours, whatever page
// it opens over: its own sheet wins over the sheets of its parents, so a dark panel's light text
// colour never reaches its labels.
void keepLightDialogColours(QWidget &dialog);

} // namespace hl
