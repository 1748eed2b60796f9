#pragma once

class QPainter;
class QRectF;

namespace hl {

// The like heart of the board's cards and comments: filled red when liked, else an outline.
void paintHeart(QPainter &painter, const QRectF &box, bool filled);

} // namespace hl
