#pragma once

#include <QString>

class QWidget;

namespace hl::test {

// How well the visible label of `root` that shows `text` can be read, as drawn: the contrast ratio
// (1 to 21, as accessibility guidelines count it) between the most common colour of its place in a grab
// of `root` (the background) and the colour there that stands out most (the text). 0 when no such label
// shows. Body text wants at least 4.5.
double textContrast(QWidget &root, const QString &text);

} // namespace hl::test
