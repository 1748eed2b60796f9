#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace hl {

// The room a script node takes on the canvas from its top-left corner: its icon and its name.
inline constexpr QSizeF nodeFootprint{100, 112};

// Where a node without a position goes on a canvas area of `size`, given how many positions are
// stored already: the first just above the centre, the next ones on rings around it (six per ring,
// 60 degrees apart, each ring 80 wider than the one before), kept 80 from the left and top and 160
// from the right and bottom. In an area too small for those margins the left and top margins win.
QPointF findAvailablePosition(QSizeF size, QPointF centre, qsizetype storedPositions);
// The same places, kept within `bounds` by those margins.
QPointF findAvailablePosition(const QRectF &bounds, QPointF centre, qsizetype storedPositions);

// The first of those places, from the one for `taken.size()` on, where a node of `nodeSize` lies on
// none of the nodes at `taken` (their top-left corners), that is, is not within half a node of one in
// both directions (the rings themselves let neighbours overlap a little); that place itself when
// every one is taken.
QPointF findFreePosition(QSizeF size, QPointF centre, const QList<QPointF> &taken,
                         QSizeF nodeSize = nodeFootprint);

// Where a node the user adds goes while the canvas shows `visible` (in canvas units): the first of
// the places around its middle, from the very first on, that no node at `taken` covers, kept within
// it by the margins above, so that the user sees it arrive.
QPointF findFreePositionInView(const QRectF &visible, const QList<QPointF> &taken,
                               QSizeF nodeSize = nodeFootprint);

} // namespace hl
