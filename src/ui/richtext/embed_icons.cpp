/*
 * Draws the small vector pictures that embeds use, placed by the box they are given. The functions
 * share no state, and each saves the painter and restores it at the end, so its pen, brush and
 * antialiasing do not leak into the caller's drawing.
 */
#include "ui/richtext/embed_icons.h"

#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace hl::richtext {

void paintBrokenImage(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a grid of 24 units along the shorter side and centred, so it is
    // not stretched in an oblong box. A 48 by 48 box gives a unit of 2 and a frame of 36 by 32.
    const qreal unit = std::min(box.width(), box.height()) / 24;
    const QRectF frame(box.center().x() - 9 * unit, box.center().y() - 8 * unit, 18 * unit, 16 * unit);
    painter.setPen(QPen(colour, 1.6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The frame, torn along a zig-zag.
    QPainterPath left;
    // Runs from the top edge round the left side and back up along the tear.
    left.moveTo(frame.center().x() - unit, frame.top());
    left.lineTo(frame.topLeft());
    left.lineTo(frame.bottomLeft());
    left.lineTo(frame.center().x() - 2 * unit, frame.bottom());
    left.lineTo(frame.center().x() + unit, frame.center().y() + 2 * unit);
    left.lineTo(frame.center().x() - 2 * unit, frame.center().y() - 2 * unit);
    left.lineTo(frame.center().x() - unit, frame.top());
    painter.drawPath(left);
    QPainterPath right;
    // Follows the same zig-zag further right, by three units at the frame's edges and two at the
    // inner points, which leaves the visible gap between the halves.
    right.moveTo(frame.center().x() + 2 * unit, frame.top());
    right.lineTo(frame.topRight());
    right.lineTo(frame.bottomRight());
    right.lineTo(frame.center().x() + unit, frame.bottom());
    right.lineTo(frame.center().x() + 3 * unit, frame.center().y() + 2 * unit);
    right.lineTo(frame.center().x(), frame.center().y() - 2 * unit);
    right.lineTo(frame.center().x() + 2 * unit, frame.top());
    painter.drawPath(right);
    painter.restore();
}

void paintPdfIcon(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    // The page takes the middle 70 percent of the width. In a box 20 wide it is 14 wide, with a
    // cut corner of 4.9.
    const QRectF sheet = box.adjusted(box.width() * 0.15, 0, -box.width() * 0.15, 0);
    const qreal fold = sheet.width() * 0.35;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - fold, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + fold);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::pdfMark);
    painter.drawPath(page);
    // The lines thicken with the box but stay at least 1 thick: a height of 24 gives 2, and below
    // 12 the minimum applies.
    painter.setPen(QPen(theme::onColour, std::max<qreal>(1, box.height() / 12)));
    for (int i = 0; i < 3; ++i) {
        // Places the lines at 45, 60 and 75 percent of the page's height.
        const qreal y = sheet.top() + sheet.height() * (0.45 + 0.15 * i);
        painter.drawLine(QPointF(sheet.left() + sheet.width() * 0.2, y),
                         QPointF(sheet.right() - sheet.width() * 0.2, y));
    }
    painter.restore();
}

void paintDragGrip(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i <= 3; ++i) {
        // The same distance is used along both edges, so the strokes run at 45 degrees round the
        // bottom right corner. A box 10 wide puts them at 2.5, 5 and 7.5.
        const qreal d = box.width() * i / 4;
        painter.drawLine(QPointF(box.right() - d, box.bottom()), QPointF(box.right(), box.bottom() - d));
    }
    painter.restore();
}

void paintSpinner(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    // Angles count in sixteenths of a degree, and a negative span runs clockwise: from the top by
    // 270 degrees, leaving the upper left quarter open. The inset of 2 keeps the stroke, 1.5 to
    // either side, inside the box.
    painter.drawArc(box.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
    painter.restore();
}

} // namespace hl::richtext
