/*
 * Draws the page's icons from vectors instead of image files. chatPageIcon() wraps a
 * ChatIconEngine in a QIcon; when Qt asks for a picture, the engine works out a square in the
 * target and calls draw() with the colour for the icon's mode. Shapes are given on a grid of 24 by
 * 24 units that is scaled to that square, so one description serves any size.
 */
#include "features/chat/views/chat_page_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <memory>

namespace hl {

namespace {

void draw(QPainter &p, ChatPageIcon icon, const QRectF &r, const QColor &colour)
{
    // One grid unit in pixels: a 48-pixel square gives u = 2, so the pen is 3.6 pixels wide and
    // at(12, 12) lies 24 pixels from the left and top edges.
    const double u = r.width() / 24.0;
    auto at = [&](double x, double y) {
        return QPointF(r.left() + x * u, r.top() + y * u);
    };
    QPen pen(colour, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case ChatPageIcon::Globe:
        p.drawEllipse(at(12, 12), 9 * u, 9 * u);
        p.drawEllipse(at(12, 12), 4 * u, 9 * u);
        p.drawLine(at(3, 12), at(21, 12));
        break;
    case ChatPageIcon::Book:
        p.drawPolygon(QPolygonF({at(12, 6), at(3, 4), at(3, 19), at(12, 21)}));
        p.drawPolygon(QPolygonF({at(12, 6), at(21, 4), at(21, 19), at(12, 21)}));
        break;
    case ChatPageIcon::Spaces:
        // Squares of 7 units starting at 4 and 13 cover 4 to 11 and 13 to 20, which leaves a gap
        // of 2 between them and a margin of 4 around.
        for (double x : {4.0, 13.0})
            for (double y : {4.0, 13.0})
                p.drawRoundedRect(QRectF(at(x, y), QSizeF(7 * u, 7 * u)), 1.5 * u, 1.5 * u);
        break;
    case ChatPageIcon::Send:
        p.drawLine(at(12, 19), at(12, 5));
        p.drawPolyline(QPolygonF({at(6, 11), at(12, 5), at(18, 11)}));
        break;
    case ChatPageIcon::Star:
    case ChatPageIcon::StarOutline: {
        QPolygonF star;
        // Ten corners alternate between the outer radius of 9.5 and the inner one of 4.2. The
        // first points straight up at -90 degrees and each next one is 36 degrees further on.
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 == 0 ? 9.5 : 4.2) * u;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            // The points reach 9.5 units above the centre but only about 7.7 below it, so the
            // centre is lowered by 0.6 to make the star look centred.
            star << QPointF(r.center().x() + radius * std::cos(angle),
                            r.center().y() + 0.6 * u + radius * std::sin(angle));
        }
        // The two star icons share one outline and differ only in the fill.
        if (icon == ChatPageIcon::Star)
            p.setBrush(colour);
        p.drawPolygon(star);
        break;
    }
    case ChatPageIcon::Bubble: {
        QPainterPath path;
        path.addRoundedRect(QRectF(at(3, 4), QSizeF(18 * u, 12 * u)), 3 * u, 3 * u);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({at(8, 16), at(7, 20), at(12, 16)}));
        break;
    }
    case ChatPageIcon::More:
        // The dots are filled; the other shapes, apart from the solid star, keep the empty brush
        // set above.
        p.setBrush(colour);
        for (double x : {5.0, 12.0, 19.0})
            p.drawEllipse(at(x, 12), 1.2 * u, 1.2 * u);
        break;
    case ChatPageIcon::Bin:
        p.drawLine(at(4, 6), at(20, 6));
        p.drawPolyline(QPolygonF({at(9, 6), at(9, 3), at(15, 3), at(15, 6)}));
        p.drawPolygon(QPolygonF({at(6, 6), at(7, 21), at(17, 21), at(18, 6)}));
        break;
    case ChatPageIcon::Checklist:
        p.drawPolyline(QPolygonF({at(3, 7), at(5, 9), at(8, 5)}));
        p.drawPolyline(QPolygonF({at(3, 16), at(5, 18), at(8, 14)}));
        p.drawLine(at(11, 7), at(21, 7));
        p.drawLine(at(11, 16), at(21, 16));
        break;
    case ChatPageIcon::Close:
        p.drawLine(at(6, 6), at(18, 18));
        p.drawLine(at(18, 6), at(6, 18));
        break;
    case ChatPageIcon::Copy:
        p.drawRoundedRect(QRectF(at(8, 8), QSizeF(12 * u, 13 * u)), 2 * u, 2 * u);
        // The rear sheet is an open line that stops short of the front one, so no stroke shows
        // through the front sheet.
        p.drawPolyline(QPolygonF({at(5, 16), at(4, 16), at(4, 3), at(15, 3), at(15, 5)}));
        break;
    case ChatPageIcon::Tree:
        p.drawRect(QRectF(at(9, 3), QSizeF(6 * u, 5 * u)));
        p.drawRect(QRectF(at(2, 16), QSizeF(6 * u, 5 * u)));
        p.drawRect(QRectF(at(16, 16), QSizeF(6 * u, 5 * u)));
        // Runs from the top box down to the fork at (12, 12) and on to the left box; the next line
        // starts at the same fork and goes right.
        p.drawPolyline(QPolygonF({at(12, 8), at(12, 12), at(5, 12), at(5, 16)}));
        p.drawPolyline(QPolygonF({at(12, 12), at(19, 12), at(19, 16)}));
        break;
    }
}

// Holds only the icon's kind and colour and draws again on each request, so nothing has to be
// scaled.
class ChatIconEngine : public QIconEngine
{
public:
    ChatIconEngine(ChatPageIcon icon, QColor colour) : m_icon(icon), m_colour(colour) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The painter belongs to the caller, so its pen, brush and render hints are put back at
        // the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor colour = m_colour;
        // Disabled icons are drawn at 38 percent opacity; the other modes, and the on and off
        // state, make no difference.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(0.38f);
        // The shorter side sets the size, so a target of 40 by 24 gets a 24-pixel icon around its
        // middle instead of a stretched one.
        const double side = std::min(rect.width(), rect.height());
        draw(*painter, m_icon,
             QRectF(rect.center().x() - side / 2 + 0.5, rect.center().y() - side / 2 + 0.5, side, side),
             colour);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        // A new pixmap has undefined content, so it must be cleared before the strokes are painted
        // over it.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return picture;
    }

    // QIcon calls this when a shared icon needs an engine of its own; the two values are the whole
    // state.
    QIconEngine *clone() const override { return new ChatIconEngine(m_icon, m_colour); }

private:
    ChatPageIcon m_icon;
    QColor m_colour;
};

} // namespace

QIcon chatPageIcon(ChatPageIcon icon, const QColor &colour)
{
    // The QIcon takes ownership of the engine and deletes it.
    return QIcon(new ChatIconEngine(icon, colour));
}

} // namespace hl
