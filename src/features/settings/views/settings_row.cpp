/*
 * Paints one clickable entry by hand on top of QAbstractButton, which supplies the press, focus
 * and click handling. Hover and expansion are plain flags: each setter or event stores its flag
 * and calls update(), and paintEvent reads them all afresh. Painting runs from the background to
 * the focus frame, icon, title and chevron, so later parts lie over earlier ones.
 */
#include "features/settings/views/settings_row.h"

#include "ui/theme_colors.h"

#include <QPainter>
#include <QStyleOption>

#include <array>

namespace hl {

namespace {

constexpr int rowHeight = 56;
constexpr int sidePadding = 16;
constexpr int iconBox = 24;
constexpr int iconGap = 16;

} // namespace

SettingsRow::SettingsRow(QString icon, const QString &title, Trailing trailing, QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_trailing(trailing)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The fixed vertical policy holds the row at the height given by sizeHint, while the width
    // follows the column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    setFont(titleFont);
}

void SettingsRow::setExpanded(bool expanded)
{
    m_expanded = expanded;
    update();
}

QSize SettingsRow::sizeHint() const
{
    return {320, rowHeight};
}

QRect SettingsRow::titleRect() const
{
    const int left = sidePadding + iconBox + iconGap;
    // In a row 320 wide the title starts at 16 + 24 + 16 = 56 and gets 320 - 56 - 16 - 24 = 224
    // pixels. The chevron's space is kept free even for Trailing::None, so titles are cut at the
    // same place in all rows of equal width.
    return QRect(left, 0, width() - left - sidePadding - iconBox, height());
}

void SettingsRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || isDown())
        painter.fillRect(rect(), theme::rowHover);
    if (hasFocus()) {
        painter.setPen(QPen(theme::focus, 2));
        // A 2-pixel pen is centred on its path, so the frame is pulled in by 1 to keep the whole
        // stroke inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

    QFont iconFont = font();
    iconFont.setPixelSize(18);
    painter.setFont(iconFont);
    painter.setPen(theme::text);
    painter.drawText(QRect(sidePadding, (height() - iconBox) / 2, iconBox, iconBox), Qt::AlignCenter, m_icon);

    painter.setFont(font());
    const QRect title = titleRect();
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, title.width()));

    if (m_trailing == Trailing::None)
        return;
    // A chevron drawn as two strokes: right for a page, down (open) or right (closed) for a section.
    const QPointF centre(width() - sidePadding - iconBox / 2.0, height() / 2.0);
    const qreal arm = 5;
    painter.setPen(QPen(theme::hint, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const bool down = m_trailing == Trailing::Expand && m_expanded;
    using Stroke = std::array<QPointF, 3>;
    // With an arm of 5 the downward chevron runs (-5, -2.5), (0, 2.5), (5, -2.5) around the
    // centre; the other has the two axes swapped.
    const Stroke points = down ? Stroke{centre + QPointF(-arm, -arm / 2), centre + QPointF(0, arm / 2),
                                        centre + QPointF(arm, -arm / 2)}
                               : Stroke{centre + QPointF(-arm / 2, -arm), centre + QPointF(arm / 2, 0),
                                        centre + QPointF(-arm / 2, arm)};
    painter.drawPolyline(points.data(), int(points.size()));
}

} // namespace hl

#include "moc_settings_row.cpp"
