/*
 * Finds the visible child under the point and clicks it in that child's own coordinates; the bare
 * window counts as nothing.
 */
#include "support/pointer_clicks.h"

#include <QTest>
#include <QWidget>

namespace hl::test {

bool clickWhereShown(QWidget &window, QPoint point)
{
    QWidget *shown = window.childAt(point);
    if (!shown)
        return false;
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->mapFrom(&window, point));
    return true;
}

} // namespace hl::test
