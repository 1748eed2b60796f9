#pragma once

#include <QRectF>
#include <QTextBlock>

class QPainter;

namespace hl::richtext {

// What the text layer does not draw itself: list bullets and numbers (in the text colour), the tick
// boxes of checklist lines and the bar beside quoted lines. Everything is in document coordinates.
class LineDecorations
{
public:
    // Draws the decorations of the blocks that meet `visible`.
    static void paint(QPainter &painter, const QTextBlock &firstVisible, const QRectF &visible);
    // The tick box of a checklist line; empty for other lines.
    static QRectF checkboxRect(const QTextBlock &block);
    // The number an ordered list line shows.
    static int ordinal(const QTextBlock &block);
};

} // namespace hl::richtext
