/*
 * Hides and detaches a widget at once, leaving its deletion to deleteLater().
 */
#include "ui/remove_later.h"

#include <QWidget>

namespace hl {

void removeLater(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace hl
