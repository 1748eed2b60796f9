/*
 * Draws the sidebar's icons as vector shapes and wraps each in a QIcon that can paint itself at
 * the size asked for. The factory hands a drawing function and a colour to a glyph engine; the
 * function then scales shapes given in fractions of a square to the box it receives. Pen and brush
 * are set once before the switch, and a shape that needs filling changes the brush itself.
 */
#include "features/notes/views/note_tree_icons.h"

#include "ui/glyph_icon_engine.h"

#include <QPainter>
#include <QPainterPath>

namespace hl {

namespace {

// Coordinates run from 0 to 1 across the square, with y pointing down. One side length s scales
// both directions, so shapes keep their proportions: in an 18 pixel square at the origin, at(0.5,
// 0.25) is (9, 4.5).
void paintNoteTreeIcon(QPainter &p, NoteTreeIcon icon, const QRectF &box, const QColor &colour)
{
    const QRectF square = GlyphIconEngine::centredSquare(box);
    const qreal s = square.width();
    const QPointF o = square.topLeft();
    const auto at = [&](qreal x, qreal y) { return o + QPointF(x * s, y * s); };
    const auto rect = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(at(x, y), QSizeF(w * s, h * s)); };
    // The stroke grows with the icon but stays at least 1.2 wide: 18 pixels give 1.62, while 10
    // would give 0.9 and get 1.2.
    QPen pen(colour, std::max<qreal>(1.2, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case NoteTreeIcon::Folder: {
        QPainterPath path(at(0.08, 0.25));
        path.lineTo(at(0.4, 0.25));
        path.lineTo(at(0.48, 0.35));
        path.lineTo(at(0.92, 0.35));
        path.lineTo(at(0.92, 0.8));
        path.lineTo(at(0.08, 0.8));
        path.closeSubpath();
        // The folder is a solid shape, so it replaces the empty brush set above.
        p.setBrush(colour);
        p.drawPath(path);
        break;
    }
    // Both share the page outline; text lines or a plus sign tell them apart.
    case NoteTreeIcon::Note:
    case NoteTreeIcon::NoteAdd:
        p.drawRoundedRect(rect(0.2, 0.1, 0.6, 0.8), s * 0.06, s * 0.06);
        if (icon == NoteTreeIcon::Note) {
            p.drawLine(at(0.32, 0.35), at(0.68, 0.35));
            p.drawLine(at(0.32, 0.52), at(0.68, 0.52));
            p.drawLine(at(0.32, 0.69), at(0.55, 0.69));
        } else {
            p.drawLine(at(0.5, 0.32), at(0.5, 0.68));
            p.drawLine(at(0.32, 0.5), at(0.68, 0.5));
        }
        break;
    case NoteTreeIcon::Canvas:
        p.drawLine(at(0.15, 0.85), at(0.85, 0.15));
        p.drawRect(rect(0.12, 0.62, 0.3, 0.26));
        p.drawLine(at(0.6, 0.88), at(0.88, 0.88));
        break;
    case NoteTreeIcon::Pen:
    case NoteTreeIcon::Edit: {
        QPainterPath path(at(0.2, 0.8));
        path.lineTo(at(0.25, 0.6));
        path.lineTo(at(0.7, 0.15));
        path.lineTo(at(0.85, 0.3));
        path.lineTo(at(0.4, 0.75));
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case NoteTreeIcon::Pdf:
        p.drawRoundedRect(rect(0.18, 0.08, 0.64, 0.84), s * 0.06, s * 0.06);
        p.save();
        // The letters shrink with the icon down to 5 pixels: a side of 40 gives 10, a side of 18
        // would give 4 and gets 5.
        p.setFont([&] {
            QFont f = p.font();
            f.setPixelSize(std::max(5, int(s * 0.26)));
            f.setBold(true);
            return f;
        }());
        p.drawText(rect(0.1, 0.3, 0.8, 0.45), Qt::AlignCenter, QStringLiteral("PDF"));
        p.restore();
        break;
    case NoteTreeIcon::Search:
        p.drawEllipse(rect(0.15, 0.15, 0.5, 0.5));
        p.drawLine(at(0.58, 0.58), at(0.86, 0.86));
        break;
    case NoteTreeIcon::Chat:
        p.drawRoundedRect(rect(0.08, 0.15, 0.58, 0.42), s * 0.1, s * 0.1);
        p.drawLine(at(0.2, 0.57), at(0.16, 0.72));
        p.drawRoundedRect(rect(0.38, 0.45, 0.54, 0.36), s * 0.1, s * 0.1);
        break;
    case NoteTreeIcon::Graph:
        p.drawLine(at(0.25, 0.3), at(0.72, 0.25));
        p.drawLine(at(0.25, 0.3), at(0.45, 0.75));
        p.drawLine(at(0.72, 0.25), at(0.45, 0.75));
        // Set after the edges, so that just the three nodes are filled.
        p.setBrush(colour);
        for (const QPointF &c : {at(0.25, 0.3), at(0.72, 0.25), at(0.45, 0.75)})
            p.drawEllipse(c, s * 0.09, s * 0.09);
        break;
    case NoteTreeIcon::More:
        p.setBrush(colour);
        for (qreal y : {0.25, 0.5, 0.75})
            p.drawEllipse(at(0.5, y), s * 0.06, s * 0.06);
        break;
    case NoteTreeIcon::Delete:
        p.drawLine(at(0.2, 0.25), at(0.8, 0.25));
        p.drawLine(at(0.4, 0.25), at(0.42, 0.14));
        p.drawLine(at(0.42, 0.14), at(0.58, 0.14));
        p.drawLine(at(0.58, 0.14), at(0.6, 0.25));
        p.drawRect(rect(0.28, 0.25, 0.44, 0.62));
        break;
    }
}

} // namespace

// The drawing function keeps its own copy of the icon kind, because it runs when the icon is
// painted, after this call has returned.
QIcon noteTreeIcon(NoteTreeIcon icon, const QColor &colour)
{
    // QIcon owns its engine.
    const auto draw = [icon](QPainter &painter, const QRectF &box, const QColor &ink) {
        paintNoteTreeIcon(painter, icon, box, ink);
    };
    return QIcon(new GlyphIconEngine(draw, colour));
}

} // namespace hl
