/*
 * Sets one sheet on the dialog itself, scoped to QDialog and the labels inside it; it replaces any
 * sheet the dialog had before.
 */
#include "ui/dialog_colours.h"

#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QWidget>

namespace hl {

void keepLightDialogColours(QWidget &dialog)
{
    dialog.setStyleSheet(theme::styleSheet(QStringLiteral("QDialog { background-color: %1; } "
                                                          "QDialog QLabel { color: %2; }"),
                                           {theme::lightGrey, theme::text}));
}

} // namespace hl
