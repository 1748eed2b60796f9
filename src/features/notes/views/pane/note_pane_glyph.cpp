/*
 * Draws the pane's glyphs as vector strokes and hands them out as a QIcon, so that they can be
 * painted at whatever size is asked for. notePaneGlyphIcon wraps a glyph and a colour in an
 * engine. QIcon then asks the engine either to paint into a rectangle or to make a pixmap, and
 * both ways end in paintPaneGlyph. The engine keeps only the glyph and the colour, so each request
 * draws the strokes afresh.
 */
#include "features/notes/views/pane/note_pane_glyph.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hl {

namespace {

// Draws on a 24 × 24 grid scaled into the box.
void paintPaneGlyph(QPainter &painter, NotePaneGlyph glyph, const QRectF &box, const QColor &colour)
{
    // The matching restore at the end undoes the translation, scale, pen and brush, so a caller
    // can go on drawing with the same painter, as the visibility switch does with its text.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The scale applies to the pen as well: in an 18-pixel box the factor is 0.75, so the 2-unit
    // stroke comes out 1.5 pixels wide. A box that is not square stretches the glyph.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto dot = [&painter](QPointF centre) {
        painter.drawEllipse(centre, 2.5, 2.5);
    };
    switch (glyph) {
    case NotePaneGlyph::Fork:
        dot({7, 5});
        dot({17, 5});
        dot({12, 19});
        painter.drawLine(QPointF(7, 7.5), QPointF(7, 10));
        painter.drawLine(QPointF(17, 7.5), QPointF(17, 10));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // half turn runs from (7, 10) down through (12, 14) to (17, 10), so it meets both stems
        // and the lower line.
        painter.drawArc(QRectF(7, 6, 10, 8), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(12, 14), QPointF(12, 16.5));
        break;
    case NotePaneGlyph::PullRequest:
        dot({6, 5});
        dot({6, 19});
        dot({18, 19});
        painter.drawLine(QPointF(6, 7.5), QPointF(6, 16.5));
        painter.drawLine(QPointF(18, 16.5), QPointF(18, 9));
        // A quarter turn from (18, 9) up to (15, 5), joining the right stem to the arrow's shaft.
        painter.drawArc(QRectF(12, 5, 6, 8), 0, 90 * 16);
        painter.drawLine(QPointF(15, 5), QPointF(11, 5));
        painter.drawLine(QPointF(11, 5), QPointF(13, 3));
        painter.drawLine(QPointF(11, 5), QPointF(13, 7));
        break;
    case NotePaneGlyph::Merge:
        dot({7, 5});
        dot({7, 19});
        dot({17, 14});
        painter.drawLine(QPointF(7, 7.5), QPointF(7, 16.5));
        painter.drawArc(QRectF(7, -1, 10, 15), 180 * 16, 90 * 16);
        break;
    // The braces give the path its own scope, since later case labels may not jump past its
    // initialisation.
    case NotePaneGlyph::SpeechBubble: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 12), 3, 3);
        painter.drawPath(bubble);
        painter.drawLine(QPointF(8, 16), QPointF(6, 21));
        painter.drawLine(QPointF(6, 21), QPointF(12, 16));
        break;
    }
    case NotePaneGlyph::History:
        // The negative span runs clockwise: from 200 degrees over the top and round to 250, which
        // leaves a 50-degree gap at the lower left by the arrow head.
        painter.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
        painter.drawLine(QPointF(4.5, 9), QPointF(4.5, 13.5));
        painter.drawLine(QPointF(4.5, 13.5), QPointF(8.5, 12));
        painter.drawLine(QPointF(12, 8), QPointF(12, 12));
        painter.drawLine(QPointF(12, 12), QPointF(15, 14));
        break;
    case NotePaneGlyph::Globe:
        painter.drawEllipse(QRectF(3, 3, 18, 18));
        painter.drawEllipse(QRectF(8, 3, 8, 18));
        painter.drawLine(QPointF(3, 12), QPointF(21, 12));
        break;
    case NotePaneGlyph::Lock:
        painter.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        // The upper half of an ellipse centred on (12, 10); the two short lines below carry its
        // ends down to the body at y = 11.
        painter.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        painter.drawLine(QPointF(8, 10), QPointF(8, 11));
        painter.drawLine(QPointF(16, 10), QPointF(16, 11));
        break;
    case NotePaneGlyph::Plus:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case NotePaneGlyph::Close:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    painter.restore();
}

class NotePaneGlyphEngine : public QIconEngine
{
public:
    NotePaneGlyphEngine(NotePaneGlyph glyph, QColor colour) : m_glyph(glyph), m_colour(colour) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        paintPaneGlyph(*painter, m_glyph, rect, m_colour);
    }

    // A new QPixmap has undefined content, so it is cleared to transparent before the strokes are
    // drawn.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    // QIcon calls this when a shared icon has to get an engine of its own; the caller owns the
    // result.
    QIconEngine *clone() const override { return new NotePaneGlyphEngine(m_glyph, m_colour); }

private:
    NotePaneGlyph m_glyph;
    QColor m_colour;
};

} // namespace

QIcon notePaneGlyphIcon(NotePaneGlyph glyph, const QColor &colour)
{
    // QIcon owns the engine.
    return QIcon(new NotePaneGlyphEngine(glyph, colour));
}

} // namespace hl
