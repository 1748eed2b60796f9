#include "ui/popup_placement.h"

#include <QWidget>

#include <algorithm>

namespace hl {

QPoint besideAnchor(const QRect &anchor, const QSize &size, const QRect &bounds, int gap)
{
    int x = anchor.right() + 1 + gap;
    if (x + size.width() > bounds.right() + 1)
        x = anchor.left() - gap - size.width();
    // Inside the bounds where it fits; where it does not, its left and top edges stay in.
    x = std::max(bounds.left(), std::min(x, bounds.right() + 1 - size.width()));
    const int y = std::max(bounds.top(), std::min(anchor.top(), bounds.bottom() + 1 - size.height()));
    return {x, y};
}

void placeBeside(QWidget *popup, const QWidget *context, const QRect &anchor)
{
    popup->ensurePolished();
    popup->adjustSize();
    const QRect onScreen(context->mapToGlobal(anchor.topLeft()), anchor.size());
    // A move before showing also keeps the dialog from centring itself over its parent.
    popup->move(besideAnchor(onScreen, popup->frameGeometry().size(), context->window()->geometry()));
}

} // namespace hl
