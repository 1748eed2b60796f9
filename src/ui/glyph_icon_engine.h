#pragma once

#include <QColor>
#include <QIconEngine>
#include <QRectF>

#include <functional>

namespace hl {

// Renders a one-colour vector drawing for QIcon at the size and scale it is asked for: antialiased,
// dimmed when disabled, the painter's state left as it was. The drawing keeps to the square at the
// centre of the box it is given (centredSquare()).
class GlyphIconEngine : public QIconEngine
{
public:
    using Drawing = std::function<void(QPainter &painter, const QRectF &box, const QColor &colour)>;

    GlyphIconEngine(Drawing drawing, QColor colour);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;

    // The largest square centred in `box`, where a drawing laid out on a square goes.
    static QRectF centredSquare(const QRectF &box);

private:
    Drawing m_drawing;
    QColor m_colour;
};

} // namespace hl
