/*
 * Draws the chat icons with painter calls and wraps each in a QIcon. chatIcon() gives an icon
 * engine a small drawing function; when that runs, it fits a square into the box and passes it to
 * paintChatIcon(). There the shapes are written in units of a 24 by 24 grid and scaled to the
 * square, so one set of coordinates serves all sizes. Outlines share one pen, and the filled
 * shapes switch the brush on themselves.
 */
#include "features/ai/views/chat_icon.h"

#include "ui/glyph_icon_engine.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace hl {

namespace {

// Expects r to be square, since the scale comes from its width alone. The painter is left with the
// pen and brush changed.
void paintChatIcon(QPainter &p, ChatIcon icon, const QRectF &r, const QColor &colour)
{
    const qreal u = r.width() / 24.0; // the drawings below are laid out on a 24-unit square
    // Maps a grid point to painter coordinates: in a square 48 wide u is 2, so at(12, 12) lies 24
    // right of and 24 below the top left corner.
    const auto at = [&](qreal x, qreal y) {
        return QPointF(r.left() + x * u, r.top() + y * u);
    };
    // Takes a corner and a size, not two corners: box(3, 3, 18, 18) ends at 21 and leaves 3 units
    // free on each side.
    const auto box = [&](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(at(x, y), QSizeF(w * u, h * u));
    };
    // The line is 2 units wide but not below 1: a square of 24 gives 2, one of 12 gives 1, and one
    // of 9 would give 0.75 and is raised to 1.
    QPen pen(colour, std::max<qreal>(1.0, 2 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case ChatIcon::Globe:
        p.drawEllipse(box(3, 3, 18, 18));
        p.drawEllipse(box(8, 3, 8, 18));
        p.drawLine(at(3, 12), at(21, 12));
        break;
    case ChatIcon::Note:
        p.drawRoundedRect(box(5, 3, 14, 18), 2 * u, 2 * u);
        p.drawLine(at(8, 8), at(16, 8));
        p.drawLine(at(8, 12), at(16, 12));
        p.drawLine(at(8, 16), at(13, 16));
        break;
    case ChatIcon::Spaces:
        p.drawRoundedRect(box(3, 3, 8, 8), u, u);
        p.drawRoundedRect(box(13, 3, 8, 8), u, u);
        p.drawRoundedRect(box(3, 13, 8, 8), u, u);
        p.drawRoundedRect(box(13, 13, 8, 8), u, u);
        break;
    case ChatIcon::Pdf: {
        QPainterPath page;
        page.moveTo(at(5, 3));
        page.lineTo(at(14, 3));
        page.lineTo(at(19, 8));
        page.lineTo(at(19, 21));
        page.lineTo(at(5, 21));
        page.closeSubpath();
        p.drawPath(page);
        p.drawLine(at(14, 3), at(14, 8));
        p.drawLine(at(14, 8), at(19, 8));
        // Switched on only after the page outline is drawn, so just the label bar is filled.
        p.setBrush(colour);
        p.drawRect(box(8, 12, 8, 5));
        break;
    }
    case ChatIcon::Send: {
        QPainterPath arrow;
        arrow.moveTo(at(3, 4));
        arrow.lineTo(at(21, 12));
        arrow.lineTo(at(3, 20));
        arrow.lineTo(at(6, 12));
        arrow.closeSubpath();
        p.setBrush(colour);
        p.drawPath(arrow);
        break;
    }
    case ChatIcon::Plus:
        p.drawLine(at(12, 4), at(12, 20));
        p.drawLine(at(4, 12), at(20, 12));
        break;
    case ChatIcon::History:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at the top (90) and runs 300 degrees to 390, that is 30, which leaves a
        // gap at the upper right.
        p.drawArc(box(3, 3, 18, 18), 90 * 16, 300 * 16);
        p.drawLine(at(12, 7), at(12, 12));
        p.drawLine(at(12, 12), at(16, 14));
        p.drawLine(at(3, 6), at(6, 9));
        break;
    case ChatIcon::Copy:
        p.drawRoundedRect(box(8, 8, 12, 13), 2 * u, 2 * u);
        // Only the part of the rear sheet that shows is drawn, as an open line, because the front
        // sheet has no fill to hide the rest.
        p.drawPolyline(QList<QPointF>{at(5, 16), at(4, 16), at(4, 3), at(15, 3), at(15, 5)});
        break;
    case ChatIcon::Tree:
        p.drawRect(box(9, 2, 6, 5));
        p.drawRect(box(2, 17, 6, 5));
        p.drawRect(box(16, 17, 6, 5));
        p.drawLine(at(12, 7), at(12, 12));
        // The bar at y 12 meets the stem from the upper box and drops at x 5 and 19, the middles
        // of the two lower boxes.
        p.drawPolyline(QList<QPointF>{at(5, 17), at(5, 12), at(19, 12), at(19, 17)});
        break;
    case ChatIcon::Link:
        p.drawRoundedRect(box(2, 8, 11, 8), 4 * u, 4 * u);
        p.drawRoundedRect(box(11, 8, 11, 8), 4 * u, 4 * u);
        break;
    case ChatIcon::Heart: {
        QPainterPath heart;
        // The two curves mirror each other about x = 12: control points 2 and 3 on the left match
        // 22 and 21 on the right.
        heart.moveTo(at(12, 20));
        heart.cubicTo(at(2, 13), at(3, 4), at(12, 8));
        heart.cubicTo(at(21, 4), at(22, 13), at(12, 20));
        p.setBrush(colour);
        p.drawPath(heart);
        break;
    }
    case ChatIcon::Info:
        p.drawEllipse(box(3, 3, 18, 18));
        p.drawLine(at(12, 11), at(12, 17));
        // With the round pen cap a single point shows as a dot as wide as the line.
        p.drawPoint(at(12, 7.5));
        break;
    case ChatIcon::Chat:
    case ChatIcon::ChatOff: {
        QPainterPath bubble;
        bubble.addRoundedRect(box(3, 4, 18, 13), 3 * u, 3 * u);
        // Starts a second subpath on the bubble's lower edge (4 + 13 = 17). It stays open and ends
        // on that edge again, forming the tail.
        bubble.moveTo(at(7, 17));
        bubble.lineTo(at(6, 21));
        bubble.lineTo(at(11, 17));
        p.drawPath(bubble);
        if (icon == ChatIcon::ChatOff)
            p.drawLine(at(2, 2), at(22, 22));
        break;
    }
    case ChatIcon::Close:
        p.drawLine(at(6, 6), at(18, 18));
        p.drawLine(at(18, 6), at(6, 18));
        break;
    case ChatIcon::Error:
        p.drawEllipse(box(3, 3, 18, 18));
        p.drawLine(at(12, 7), at(12, 13));
        p.drawPoint(at(12, 16.5));
        break;
    case ChatIcon::Book:
        // Both halves include the edge from (12, 6) to (12, 21), which forms the spine.
        p.drawPolygon(QPolygonF({at(12, 6), at(3, 4), at(3, 19), at(12, 21)}));
        p.drawPolygon(QPolygonF({at(12, 6), at(21, 4), at(21, 19), at(12, 21)}));
        break;
    case ChatIcon::ArrowUp:
        p.drawLine(at(12, 19), at(12, 5));
        p.drawPolyline(QPolygonF({at(6, 11), at(12, 5), at(18, 11)}));
        break;
    case ChatIcon::Star:
    case ChatIcon::StarOutline: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners alternate between the outer and inner radius, 36 degrees apart. Starting
            // at -90 degrees puts the first tip at the top, as y grows downwards.
            const qreal radius = (i % 2 == 0 ? 9.5 : 4.2) * u;
            const qreal angle = -M_PI / 2 + i * M_PI / 5;
            // The tip reaches 9.5 units up but the lower points only about 7.7 down, so the star
            // is moved 0.6 down to look centred.
            star << QPointF(r.center().x() + radius * std::cos(angle),
                            r.center().y() + 0.6 * u + radius * std::sin(angle));
        }
        if (icon == ChatIcon::Star)
            p.setBrush(colour);
        p.drawPolygon(star);
        break;
    }
    case ChatIcon::More:
        p.setBrush(colour);
        // The pen is drawn around each dot as well, so at normal line width its radius grows from
        // 1.2 to 2.2 units.
        for (qreal x : {5.0, 12.0, 19.0})
            p.drawEllipse(at(x, 12), 1.2 * u, 1.2 * u);
        break;
    case ChatIcon::Bin:
        p.drawLine(at(4, 6), at(20, 6));
        p.drawPolyline(QPolygonF({at(9, 6), at(9, 3), at(15, 3), at(15, 6)}));
        p.drawPolygon(QPolygonF({at(6, 6), at(7, 21), at(17, 21), at(18, 6)}));
        break;
    case ChatIcon::Checklist:
        p.drawPolyline(QPolygonF({at(3, 7), at(5, 9), at(8, 5)}));
        p.drawPolyline(QPolygonF({at(3, 16), at(5, 18), at(8, 14)}));
        p.drawLine(at(11, 7), at(21, 7));
        p.drawLine(at(11, 16), at(21, 16));
        break;
    }
}

} // namespace

QIcon chatIcon(ChatIcon icon, const QColor &colour)
{
    // Captures the icon by value because the engine keeps this function after chatIcon() has
    // returned. The colour to draw in comes from the engine at each call.
    const auto draw = [icon](QPainter &painter, const QRectF &box, const QColor &ink) {
        paintChatIcon(painter, icon, GlyphIconEngine::centredSquare(box), ink);
    };
    return QIcon(new GlyphIconEngine(draw, colour)); // the icon owns its engine
}

} // namespace hl
