#pragma once

#include "features/automation/views/script_icon.h"

#include <QPointF>

namespace hl {

struct ScriptNode;

// A script node on the canvas: coloured by its kind (written here or taken from storage) and by the
// connection mode, and moved by drags outside that mode.
class DraggableScriptIcon
{
public:
    static ScriptIconLook look(const ScriptNode &node, bool isConnectionMode, bool isSelected);
    // A pointer movement on the screen as a movement on the canvas shown at `scale`.
    static QPointF dragDelta(QPointF screenMovement, qreal scale) { return screenMovement / scale; }
};

} // namespace hl
