#pragma once

#include <QColor>
#include <QString>

namespace hl {

// How the files panel shows a regular entry, by its extension (letter case ignored): "PDF", "Word",
// "Excel"…, or the extension in capitals; the icon glyph and its colour.
struct SpaceFileKind
{
    QString text;
    QString icon;
    QColor colour;

    static SpaceFileKind of(const QString &fileExt);
};

} // namespace hl
