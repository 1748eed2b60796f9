#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace hl {

// The small line icons of the account pages and the navigation rail, drawn as vectors so they stay
// sharp at any size.
enum class Glyph {
    Envelope,
    ArrowForward,
    ArrowBack,
    Eye,
    EyeOff,
    CheckCircle,
    Error,
    AddCircle,
    Settings,
    Exit,
    Sparkles,
};

// Draws the glyph into `box` (a square works best) in one colour.
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &colour);

// An icon of the glyph in one colour, at whatever size it is asked for.
QIcon glyphIcon(Glyph glyph, const QColor &colour);

} // namespace hl
