#pragma once

#include <QString>

class QWidget;

namespace hl::test {

// How well the visible label of `root` that shows `text` can be read, as drawn: the contrast ratio
// (1 to 21, as accessibility guidelines count it) between the most common colour of its place in a grab
// of `root` (the background) and the colour there that stands out most (the text). 0 when no such label
// shows. Body text wants at least 4.5.
double textContrast(QWidget &root, const QString &text);
// The same for the text a field of `root` shows, measured in the middle half of its height, where the
// text runs (above its underline and below its top edge). 0 when the field does not show.
double fieldTextContrast(QWidget &root, const QWidget &field);

} // namespace hl::test
