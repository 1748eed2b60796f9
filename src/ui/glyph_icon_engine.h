#pragma once

#include "ui/glyph.h"

#include <QIconEngine>

namespace hl {

// Renders one glyph for QIcon at the size and scale it is asked for.
class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(Glyph glyph, QColor colour);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;

private:
    Glyph m_glyph;
    QColor m_colour;
};

} // namespace hl
