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

QPointF findFreePosition(QSizeF size, QPointF centre, const QList<QPointF> &taken, QSizeF nodeSize)
{
    const auto covers = [&](QPointF place) {
        return std::any_of(taken.begin(), taken.end(), [&](QPointF other) {
            return qAbs(other.x() - place.x()) < nodeSize.width() / 2 &&
                   qAbs(other.y() - place.y()) < nodeSize.height() / 2;
        });
    };
    // Removed nodes and loaded templates leave gaps and strays, so the count alone may point at a
    // place in use; a few rings further on there is room.
    constexpr qsizetype triedPlaces = 120;
    for (qsizetype slot = taken.size(); slot < taken.size() + triedPlaces; ++slot) {
        const QPointF place = findAvailablePosition(size, centre, slot);
        if (!covers(place))
            return place;
    }
    return findAvailablePosition(size, centre, taken.size());
}

} // namespace hl
