/*
 * Holds a drawing function and a colour and runs them anew for each request. The pixmap calls end
 * in paint() on a transparent pixmap, and clone() copies both members, so a copied engine shares
 * none of its own state.
 */
#include "ui/glyph_icon_engine.h"

#include <QPainter>
#include <QPixmap>

namespace hl {

GlyphIconEngine::GlyphIconEngine(Drawing drawing, QColor colour)
    : m_drawing(std::move(drawing)), m_colour(colour)
{
}

void GlyphIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    QColor colour = m_colour;
    // Multiplies the alpha the colour already has, so one at 0.5 drops to 0.19.
    if (mode == QIcon::Disabled)
        colour.setAlphaF(colour.alphaF() * 0.38);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    m_drawing(*painter, rect, colour);
    painter->restore();
}

QPixmap GlyphIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap GlyphIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // At scale 2 a 16 x 16 request gets 32 x 32 pixels; the pixel ratio keeps the painter in 16 x
    // 16 units, so paint() is given the unscaled size.
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine *GlyphIconEngine::clone() const
{
    return new GlyphIconEngine(m_drawing, m_colour);
}

QRectF GlyphIconEngine::centredSquare(const QRectF &box)
{
    const qreal side = std::min(box.width(), box.height());
    return QRectF(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side, side);
}

} // namespace hl
