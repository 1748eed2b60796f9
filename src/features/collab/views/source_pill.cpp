/*
 * Measures and paints a rounded, tinted label with an icon in front. Both methods use the same
 * constants and label font, so a rectangle of the size sizeFor returns fits what paintPill draws.
 */
#include "features/collab/views/source_pill.h"

#include <QFontMetrics>
#include <QPainter>

namespace hl {

namespace {

constexpr int pillIconSize = 12;
constexpr int pillGap = 6;
constexpr int paddingX = 10;
constexpr int pillHeight = 26;

QFont labelFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

QColor faded(QColor colour, double alpha)
{
    // Replaces the alpha the colour had rather than scaling it. The parameter is a copy, so the
    // caller's colour is unchanged.
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

QSize SourcePill::sizeFor(const QString &label)
{
    // A label 50 pixels wide gives 20 + 12 + 6 + 50 = 88 by 26.
    return {paddingX * 2 + pillIconSize + pillGap + QFontMetrics(labelFont()).horizontalAdvance(label), pillHeight};
}

void SourcePill::paintPill(QPainter &painter, const QRect &rect, const QColor &colour, ChatIcon icon,
                           const QString &label)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    // Moves the edges in by half a pixel so that the one-pixel outline falls on whole pixels and
    // stays inside the rectangle.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(faded(colour, 0.3), 1));
    painter.setBrush(faded(colour, 0.1));
    painter.drawRoundedRect(box, pillHeight / 2.0, pillHeight / 2.0);
    // The vertical placing uses pillHeight, not the rectangle's own height: the icon sits (26 -
    // 12) / 2 = 7 below the top. A taller rectangle would leave icon and text near its top.
    const QRect iconBox(rect.left() + paddingX, rect.top() + (pillHeight - pillIconSize) / 2, pillIconSize,
                        pillIconSize);
    chatIcon(icon, colour).paint(&painter, iconBox);
    painter.setPen(faded(colour, 0.8));
    painter.drawText(QRect(iconBox.right() + 1 + pillGap, rect.top(), rect.width(), pillHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, label);
    painter.restore();
}

} // namespace hl
