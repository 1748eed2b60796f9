#pragma once

#include <QFont>
#include <QString>

namespace hl {

// `text` wrapped at `width` in `font`, cut after `lines` lines; the last line shown ends with an
// ellipsis when text was left out.
QString elidedLines(const QString &text, const QFont &font, int width, int lines);

} // namespace hl
