#pragma once

class QApplication;

namespace hl {

// The app's one look: white pages, flat light-grey app bars (QToolBar, or any widget with the
// property appBar=true and a styled background), light-blue text buttons (flat QPushButtons and
// dialog buttons), selection in blue at 30 %, underlined line edits (blue when focused, grey
// otherwise) and dialogs on light grey. Korean text needs no bundled font: fontconfig falls back to
// the system's Korean font.
void applyLightTheme(QApplication &app);

} // namespace hl
