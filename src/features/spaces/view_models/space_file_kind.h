#pragma once

#include <QString>

namespace hl {

// How the files panel shows a regular entry, by its extension (letter case ignored): "PDF", "Word",
// "Excel"…, or the extension in capitals; the icon glyph, and the kind of file its colour tells.
struct SpaceFileKind
{
    enum class Tone { Document, Pdf, Spreadsheet, Slides, Other };

    QString text;
    QString icon;
    Tone tone = Tone::Other;

    static SpaceFileKind of(const QString &fileExt);
};

} // namespace hl
