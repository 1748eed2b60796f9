/*
 * Paints a square image in one colour and encodes it as PNG in memory, so no file is needed; the
 * pixel format has no alpha channel.
 */
#include "support/web_fakes/solid_picture.h"

#include <QBuffer>
#include <QImage>

namespace hl::test {

QByteArray solidPicturePng(const QColor &colour, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace hl::test
