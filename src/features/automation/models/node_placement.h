#pragma once

#include <QPointF>
#include <QSizeF>

namespace hl {

// Where a node without a position goes on a canvas area of `size`, given how many positions are
// stored already: the first just above the centre, the next ones on rings around it (six per ring,
// 60 degrees apart, each ring 80 wider than the one before), kept 80 from the left and top and 160
// from the right and bottom. In an area too small for those margins the left and top margins win.
QPointF findAvailablePosition(QSizeF size, QPointF centre, qsizetype storedPositions);

} // namespace hl
