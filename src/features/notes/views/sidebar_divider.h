#pragma once

#include "ui/drag_handle.h"

#include <functional>

namespace hl {

// The 2 px dark bar between the notes sidebar and the main area: the shared drag handle kept within the
// sidebar's range, handing each step's change of width on.
class SidebarDivider : public DragHandle
{
    Q_OBJECT
public:
    explicit SidebarDivider(std::function<void(int delta)> onDrag, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The width last handed on, to turn the handle's clamped width into a step.
    double m_handedWidth = 0;
};

} // namespace hl
