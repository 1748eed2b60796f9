/*
 * Draws line icons with QPainter calls in a fixed design box. paintGlyph maps that box onto the
 * centre of the target, sets a round-capped pen and an empty brush, and then draws by case; the
 * helpers rely on that mapping and state. Pen widths are in design units too, so they scale with
 * the glyph. glyphIcon wraps the same drawing in an icon engine.
 */
#include "ui/glyph.h"

#include "ui/glyph_icon_engine.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace hl {

namespace {

// Glyphs are drawn in a 24 x 24 box.
constexpr qreal designSize = 24;

// A four-pointed star: each curve runs from tip to tip with the centre as its control point, which
// bends the sides inwards. Centre (12, 12) and radius 4 put the tips at (12, 8), (16, 12), (12,
// 16) and (8, 12).
QPainterPath sparkle(QPointF centre, qreal radius)
{
    QPainterPath path(QPointF(centre.x(), centre.y() - radius));
    path.quadTo(centre, QPointF(centre.x() + radius, centre.y()));
    path.quadTo(centre, QPointF(centre.x(), centre.y() + radius));
    path.quadTo(centre, QPointF(centre.x() - radius, centre.y()));
    path.quadTo(centre, QPointF(centre.x(), centre.y() - radius));
    return path;
}

// Two curves meet at the corners (2, 12) and (22, 12). Control points at y 5 and 19 pull them only
// three quarters of the way, so the lids reach 6.75 and 17.25. The brush is still set to the
// colour on return.
void strokeEye(QPainter &painter, const QColor &colour)
{
    QPainterPath outline(QPointF(2, 12));
    outline.cubicTo(QPointF(6, 5), QPointF(18, 5), QPointF(22, 12));
    outline.cubicTo(QPointF(18, 19), QPointF(6, 19), QPointF(2, 12));
    painter.drawPath(outline);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 12), 3, 3);
}

// A filled disc with a white mark on it, as the circled glyphs are.
void discWithMark(QPainter &painter, const QColor &colour, const QPainterPath &mark)
{
    // Without this the 2 unit pen would add 1 unit to the disc's radius of 10.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 12), 10, 10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme::onColour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
}

// Eight teeth, 45 degrees apart, run from radius 7 to 10 around the centre: tooth 2, at 90
// degrees, goes from (12, 19) to (12, 22). The rim and the hub are plain circles.
void drawGear(QPainter &painter)
{
    for (int tooth = 0; tooth < 8; ++tooth) {
        const qreal angle = qDegreesToRadians(tooth * 45.0);
        const QPointF inner(12 + 7 * qCos(angle), 12 + 7 * qSin(angle));
        const QPointF outer(12 + 10 * qCos(angle), 12 + 10 * qSin(angle));
        // The wide, flat-capped pen is for the tooth alone; the circles after the loop need the
        // caller's pen back.
        painter.save();
        painter.setPen(QPen(painter.pen().color(), 3.2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(inner, outer);
        painter.restore();
    }
    painter.drawEllipse(QPointF(12, 12), 7, 7);
    painter.drawEllipse(QPointF(12, 12), 3, 3);
}

} // namespace

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale and the glyph is centred along the longer one: a 48 x 24 box
    // at the origin gives a side of 24, an offset of (12, 0) and a scale of 1.
    const qreal side = qMin(box.width(), box.height());
    painter.translate(box.center() - QPointF(side / 2, side / 2));
    painter.scale(side / designSize, side / designSize);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);

    switch (glyph) {
    case Glyph::Envelope:
        painter.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        painter.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(12, 13), QPointF(21, 7)}));
        break;
    case Glyph::ArrowForward:
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        painter.drawPolyline(QPolygonF({QPointF(13, 5), QPointF(20, 12), QPointF(13, 19)}));
        break;
    case Glyph::ArrowBack:
        painter.drawLine(QPointF(20, 12), QPointF(4, 12));
        painter.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(4, 12), QPointF(11, 19)}));
        break;
    case Glyph::Eye:
        strokeEye(painter, colour);
        break;
    case Glyph::EyeOff:
        strokeEye(painter, colour);
        painter.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case Glyph::CheckCircle: {
        QPainterPath check(QPointF(7.5, 12.5));
        check.lineTo(10.5, 15.5);
        check.lineTo(16.5, 9);
        discWithMark(painter, colour, check);
        break;
    }
    case Glyph::Error: {
        QPainterPath mark(QPointF(12, 7));
        mark.lineTo(12, 13);
        // A line only 0.2 long, which the round caps turn into the dot of the exclamation mark.
        mark.moveTo(12, 16.6);
        mark.lineTo(12, 16.8);
        discWithMark(painter, colour, mark);
        break;
    }
    case Glyph::AddCircle: {
        QPainterPath plus(QPointF(12, 7));
        plus.lineTo(12, 17);
        plus.moveTo(7, 12);
        plus.lineTo(17, 12);
        discWithMark(painter, colour, plus);
        break;
    }
    case Glyph::Settings:
        drawGear(painter);
        break;
    case Glyph::Exit:
        painter.drawPolyline(QPolygonF({QPointF(10, 4), QPointF(4, 4), QPointF(4, 20), QPointF(10, 20)}));
        painter.drawLine(QPointF(9, 12), QPointF(20, 12));
        painter.drawPolyline(QPolygonF({QPointF(16, 8), QPointF(20, 12), QPointF(16, 16)}));
        break;
    case Glyph::Sparkles:
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(sparkle(QPointF(9.5, 14), 7.5));
        painter.setBrush(colour);
        painter.drawPath(sparkle(QPointF(18.5, 5.5), 3.5));
        painter.drawPath(sparkle(QPointF(19, 18), 3));
        break;
    case Glyph::Plus:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Pencil:
        painter.drawPolygon(QPolygonF(
            {QPointF(4, 20), QPointF(4, 16.5), QPointF(15.5, 5), QPointF(19, 8.5), QPointF(7.5, 20)}));
        // Where the eraser ends.
        painter.drawLine(QPointF(12.5, 8), QPointF(16, 11.5));
        break;
    case Glyph::Blocked:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        // The ends lie 6.4 from the centre on both axes, about 9 along the diagonal, so the bar
        // stops on the circle.
        painter.drawLine(QPointF(5.6, 5.6), QPointF(18.4, 18.4));
        break;
    case Glyph::Copy:
        painter.drawRoundedRect(QRectF(8.5, 8.5, 11, 12), 1.5, 1.5);
        // Nothing filled covers the back sheet, so only its visible part is drawn, as an open line
        // that stops short of the front sheet.
        painter.drawPolyline(QPolygonF({QPointF(15.5, 5.5), QPointF(15.5, 4), QPointF(4.5, 4),
                                        QPointF(4.5, 16), QPointF(6, 16)}));
        break;
    }
    painter.restore();
}

QIcon glyphIcon(Glyph glyph, const QColor &colour)
{
    const auto draw = [glyph](QPainter &painter, const QRectF &box, const QColor &ink) {
        paintGlyph(painter, glyph, box, ink);
    };
    // The icon takes ownership of the engine, and the lambda holds its own copy of the glyph
    // because it outlives this call.
    return QIcon(new GlyphIconEngine(draw, colour));
}

} // namespace hl
