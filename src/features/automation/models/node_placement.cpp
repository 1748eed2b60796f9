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

// The first place from `firstSlot` on that no node at `taken` covers; the place for `fallbackSlot`
// when a good many rings further on there is still none.
QPointF firstFreePlace(const QRectF &bounds, QPointF centre, const QList<QPointF> &taken, qsizetype firstSlot,
                       qsizetype fallbackSlot, QSizeF nodeSize)
{
    const auto covers = [&](QPointF place) {
        return std::any_of(taken.begin(), taken.end(), [&](QPointF other) {
            return qAbs(other.x() - place.x()) < nodeSize.width() / 2 &&
                   qAbs(other.y() - place.y()) < nodeSize.height() / 2;
        });
    };
    constexpr qsizetype triedPlaces = 120;
    for (qsizetype slot = firstSlot; slot < firstSlot + triedPlaces; ++slot) {
        const QPointF place = findAvailablePosition(bounds, centre, slot);
        if (!covers(place))
            return place;
    }
    return findAvailablePosition(bounds, centre, fallbackSlot);
}

} // namespace

QPointF findAvailablePosition(QSizeF size, QPointF centre, qsizetype storedPositions)
{
    return findAvailablePosition(QRectF(QPointF(0, 0), size), centre, storedPositions);
}

QPointF findAvailablePosition(const QRectF &bounds, QPointF centre, qsizetype storedPositions)
{
    if (storedPositions == 0)
        return {centre.x(), centre.y() - 100};
    const qreal angle = qDegreesToRadians(qreal((storedPositions * 60) % 360));
    const qreal radius = 120 + 80 * qreal(storedPositions / 6);
    return {limited(centre.x() + radius * qCos(angle), bounds.left() + 80, bounds.right() - 160),
            limited(centre.y() + radius * qSin(angle), bounds.top() + 80, bounds.bottom() - 160)};
}

QPointF findFreePosition(QSizeF size, QPointF centre, const QList<QPointF> &taken, QSizeF nodeSize)
{
    // Removed nodes and loaded templates leave gaps and strays, so the count alone may point at a
    // place in use; a few rings further on there is room.
    return firstFreePlace(QRectF(QPointF(0, 0), size), centre, taken, taken.size(), taken.size(), nodeSize);
}

QPointF findFreePositionInView(const QRectF &visible, const QList<QPointF> &taken, QSizeF nodeSize)
{
    // The middle of the view is where the user looks: its places come first, whatever the count.
    return firstFreePlace(visible, visible.center(), taken, 0, taken.size(), nodeSize);
}

} // namespace hl
