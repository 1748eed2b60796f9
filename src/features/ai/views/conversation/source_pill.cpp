/*
 * Measures and paints a rounded pill with an icon and a label. Both steps use the same font and
 * size constants, so a rect of the size sizeFor() returns fits what paintPill() draws for that
 * label.
 */
#include "features/ai/views/conversation/source_pill.h"

#include <QFontMetrics>
#include <QPainter>

namespace hl {

namespace {

constexpr int pillIconSize = 12;
constexpr int sourcePillGap = 6;
constexpr int sourcePillPaddingX = 10;
constexpr int sourcePillHeight = 26;

QFont labelFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

QColor faded(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

QSize SourcePill::sizeFor(const QString &label)
{
    return {sourcePillPaddingX * 2 + pillIconSize + sourcePillGap + QFontMetrics(labelFont()).horizontalAdvance(label), sourcePillHeight};
}

void SourcePill::paintPill(QPainter &painter, const QRect &rect, const QColor &colour, ChatIcon icon,
                           const QString &label)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    // Half a pixel inwards puts the 1-pixel outline on whole pixels and keeps it inside the rect.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(faded(colour, 0.3), 1));
    painter.setBrush(faded(colour, 0.1));
    painter.drawRoundedRect(box, sourcePillHeight / 2.0, sourcePillHeight / 2.0);
    const QRect iconBox(rect.left() + sourcePillPaddingX, rect.top() + (sourcePillHeight - pillIconSize) / 2, pillIconSize,
                        pillIconSize);
    chatIcon(icon, colour).paint(&painter, iconBox);
    painter.setPen(faded(colour, 0.8));
    // QRect::right() is left + width - 1, hence the + 1: in a pill at x = 0 the icon covers 10 to
    // 21 and the text starts at 28.
    painter.drawText(QRect(iconBox.right() + 1 + sourcePillGap, rect.top(), rect.width(), sourcePillHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, label);
    painter.restore();
}

} // namespace hl
