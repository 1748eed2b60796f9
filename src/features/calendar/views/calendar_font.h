#pragma once

#include <QFont>

namespace hl {

// The calendar's texts are sized in pixels, as the views are laid out in pixels.
inline QFont calendarFont(const QFont &base, int pixelSize, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace hl
