/*
 * Measures text legibility from rendered pixels instead of from palettes or style sheets. Both
 * entry points find a rectangle in the coordinates of the root widget and pass it to one routine,
 * which grabs the root, takes the most frequent colour as background and returns the highest
 * contrast any other colour there has with it.
 */
#include "support/text_contrast.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace hl::test {

namespace {

// Turns an sRGB channel of 0 to 255 into linear light of 0 to 1; the dark end is a straight line,
// the rest a power curve.
double channelLight(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * channelLight(qRed(colour)) + 0.7152 * channelLight(qGreen(colour)) +
           0.0722 * channelLight(qBlue(colour));
}

// The contrast between the most common colour in `place` (in root's coordinates) of a grab of `root`
// and the colour there that stands out most from it.
double contrastIn(QWidget &root, const QRect &place)
{
    // RGB32 makes every pixel opaque, so equal colours share one key in the count.
    const QImage picture = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = picture.devicePixelRatio();
    // The grab is in device pixels: at a ratio of 2, a 50 by 10 place covers 100 by 20 pixels.
    // Clipping to the picture keeps the pixel reads in range, and a place wholly outside it yields
    // 0.
    const QRect area = QRect(place.topLeft() * scale, place.size() * scale) & picture.rect();
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    if (counts.isEmpty())
        return 0;
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    const double back = luminance(background);
    double ratio = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const double ink = luminance(it.key());
        // The lighter colour goes on top, so light-on-dark text counts the same: black and white
        // give 1.05 / 0.05 = 21. An area of a single colour stays at 1.
        ratio = std::max(ratio, (std::max(ink, back) + 0.05) / (std::min(ink, back) + 0.05));
    }
    return ratio;
}

} // namespace

double textContrast(QWidget &root, const QString &text)
{
    const QLabel *shown = nullptr;
    // The text must match exactly, and the last visible match wins if several labels show it.
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            shown = label;
    if (!shown)
        return 0;
    return contrastIn(root, QRect(shown->mapTo(&root, QPoint(0, 0)), shown->size()));
}

double fieldTextContrast(QWidget &root, const QWidget &field)
{
    if (!field.isVisible())
        return 0;
    // A field 40 high is measured over 20 rows starting at row 10.
    const QRect middle(0, field.height() / 4, field.width(), field.height() / 2);
    return contrastIn(root, middle.translated(field.mapTo(&root, QPoint(0, 0))));
}

} // namespace hl::test
