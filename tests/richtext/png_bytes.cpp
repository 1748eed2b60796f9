/*
 * Fills an ARGB32 image with one colour and encodes it as PNG into a byte array through an
 * in-memory buffer.
 */
#include "png_bytes.h"

#include <QBuffer>
#include <QImage>

namespace hl::test {

QByteArray pngBytes(QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace hl::test
