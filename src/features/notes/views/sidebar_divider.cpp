/*
 * Turns a drag of the sidebar's edge into whole-pixel steps for onDrag. A press loads the width
 * from the workspace state, and m_handedWidth then tracks what has been passed on.
 */
#include "features/notes/views/sidebar_divider.h"

#include "base/state/provider_container.h"
#include "features/notes/view_models/note_workspace_view_model.h"

#include <cmath>

namespace hl {

SidebarDivider::SidebarDivider(std::function<void(int)> onDrag, QWidget *parent)
    : DragHandle(Column::Left, parent)
{
    setObjectName(QStringLiteral("sidebarDivider"));
    setLine(2, 2, QColor(0x42, 0x42, 0x42));
    setRange(NoteWorkspaceState::minSidebarWidth, NoteWorkspaceState::maxSidebarWidth);
    connect(this, &DragHandle::resized, this, [this, onDrag = std::move(onDrag)](double width) {
        // Measured against the width handed on so far, so fractions are not lost: from 250, a
        // width of 250.4 gives no step and 250.6 gives 1.
        const int step = int(std::lround(width - m_handedWidth));
        if (step == 0)
            return;
        m_handedWidth += step;
        onDrag(step);
    });
}

void SidebarDivider::mousePressEvent(QMouseEvent *event)
{
    // The width lives in the page's state, which outlives this bar: a drag starts from it.
    const AsyncValue<NoteWorkspaceState> state = container().read(noteWorkspaceProvider);
    // Without a state to read, the default width serves.
    m_handedWidth = state.hasValue() ? state.value().sidebarWidth : NoteWorkspaceState{}.sidebarWidth;
    setSize(m_handedWidth);
    DragHandle::mousePressEvent(event);
}

} // namespace hl
