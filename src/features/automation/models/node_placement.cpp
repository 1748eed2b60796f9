#include "features/automation/models/node_placement.h"

#include <QtMath>

#include <algorithm>

namespace hl {

namespace {

// Unlike std::clamp this accepts an upper bound below the lower one (a narrow area): the lower wins.
qreal limited(qreal value, qreal lower, qreal upper)
{
    return std::max(lower, std::min(value, upper));
}

} // namespace

QPointF findAvailablePosition(QSizeF size, QPointF centre, qsizetype storedPositions)
{
    if (storedPositions == 0)
        return {centre.x(), centre.y() - 100};
    const qreal angle = qDegreesToRadians(qreal((storedPositions * 60) % 360));
    const qreal radius = 120 + 80 * qreal(storedPositions / 6);
    return {limited(centre.x() + radius * qCos(angle), 80, size.width() - 160),
            limited(centre.y() + radius * qSin(angle), 80, size.height() - 160)};
}

} // namespace hl
