#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace hl::test {

// A PNG of one colour, as an image server sends it.
QByteArray pngBytes(QSize size, const QColor &color);

} // namespace hl::test
