/*
 * Turns a script node and the canvas's mode into the plain values an icon is drawn from; selection
 * counts only in connection mode.
 */
#include "features/automation/views/draggable_script_icon.h"

#include "features/automation/models/script_node.h"
#include "ui/theme_colors.h"

namespace hl {

ScriptIconLook DraggableScriptIcon::look(const ScriptNode &node, bool isConnectionMode, bool isSelected)
{
    const QColor kind = node.isCustomScript ? theme::scriptNodeCustom : theme::scriptNodeStored;
    QColor fill = kind;
    if (isConnectionMode && isSelected) {
        fill = theme::scriptNodeSelected;
    } else if (isConnectionMode) {
        // Unselected nodes keep the colour of their kind but turn translucent, so the selected one
        // stands out.
        fill.setAlphaF(0.7f);
    }
    return ScriptIconLook{.label = node.name,
                          .color = fill,
                          .mark = node.isCustomScript ? QStringLiteral("</>") : QStringLiteral("≡"),
                          .framed = isConnectionMode && isSelected};
}

} // namespace hl
