#pragma once

#include <QByteArray>
#include <QColor>

namespace hl::test {

// A square PNG picture of one colour, as a fake web site serves a profile picture: a test finds it
// on screen by that colour.
QByteArray solidPicturePng(const QColor &colour, int side = 48);

} // namespace hl::test
