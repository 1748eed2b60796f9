#include "features/collab/views/source_pill.h"

#include <QMouseEvent>
#include <QPainter>

namespace hl {

namespace {

constexpr int pillIconSize = 12;
constexpr int pillGap = 6;
constexpr int paddingX = 10;
constexpr int pillHeight = 26;

QFont labelFont(QFont font)
{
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

SourcePill::SourcePill(const QColor &colour, ChatIcon icon, const QString &label, std::function<void()> onTap,
                       QWidget *parent)
    : QWidget(parent), m_colour(colour), m_icon(icon), m_label(label), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("sourcePill"));
    setCursor(Qt::PointingHandCursor);
    setFont(labelFont(font()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize SourcePill::sizeHint() const
{
    return {paddingX * 2 + pillIconSize + pillGap + fontMetrics().horizontalAdvance(m_label), pillHeight};
}

void SourcePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(faded(m_colour, 0.3), 1));
    painter.setBrush(faded(m_colour, 0.1));
    painter.drawRoundedRect(box, pillHeight / 2.0, pillHeight / 2.0);
    const QRect iconBox(paddingX, (pillHeight - pillIconSize) / 2, pillIconSize, pillIconSize);
    chatIcon(m_icon, m_colour).paint(&painter, iconBox);
    painter.setPen(faded(m_colour, 0.8));
    painter.drawText(QRect(iconBox.right() + 1 + pillGap, 0, width(), pillHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

void SourcePill::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

} // namespace hl
