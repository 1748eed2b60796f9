#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace hl {

// The product's small line icons, drawn as vectors so they stay sharp at any size.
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
    Plus,
    Pencil,
    // A circle crossed by a bar: what may not be done.
    Blocked,
    // Two sheets, one over the other: a copy.
    Copy,
};

// Draws the glyph into `box` (a square works best) in one colour.
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &colour);

// An icon of the glyph in one colour, at whatever size it is asked for.
QIcon glyphIcon(Glyph glyph, const QColor &colour);

} // namespace hl
