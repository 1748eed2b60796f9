/*
 * Draws a scenario node and its delete button straight onto a painter, with all places computed
 * from the node's top-left corner. labelLines breaks the label beforehand and paint only draws the
 * lines it is given, so a caller can keep them and skip the text layout on a repaint. Pen, brush
 * and font are changed without being restored.
 */
#include "features/automation/views/script_icon.h"

#include "ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace hl {

namespace {

constexpr qreal deleteSize = 22;
constexpr qreal labelGap = 4;

QFont labelFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

QFont markFont()
{
    QFont font;
    font.setPixelSize(24);
    font.setBold(true);
    return font;
}

} // namespace

QStringList ScriptIcon::labelLines(const QString &label)
{
    const QFont font = labelFont();
    QTextLayout layout(label, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, since it decides
        // where the line breaks.
        line.setLineWidth(ScriptIcon::width);
        lines.append(label.mid(line.textStart(), line.textLength()).trimmed());
        // When the second line stops short of the label's end, it is rebuilt from everything left
        // after the first line, so the ellipsis falls where the width runs out rather than at a
        // word break.
        if (lines.size() == 2 && line.textStart() + line.textLength() < label.size()) {
            const QFontMetricsF metrics(font);
            lines.last() = metrics.elidedText(label.mid(line.textStart()), Qt::ElideRight, ScriptIcon::width);
        }
    }
    layout.endLayout();
    return lines;
}

QRectF ScriptIcon::deleteButton(QPointF topLeft)
{
    return {topLeft + QPointF(width - deleteSize, 0), QSizeF(deleteSize, deleteSize)};
}

void ScriptIcon::paint(QPainter &painter, QPointF topLeft, const ScriptIconLook &look,
                       const QStringList &lines)
{
    const QRectF disc(topLeft + QPointF((width - circle) / 2, 0), QSizeF(circle, circle));
    if (look.framed) {
        // The frame lies 4 outside the box and half of the 9 wide pen adds 4.5, so it reaches 8.5
        // beyond the box; the margin of 10 in ScriptIconCache has to cover that.
        const QRectF frame = bounds(topLeft).adjusted(-4, -4, 4, 4);
        painter.setPen(QPen(QColor(theme::scriptNodeSelected.red(), theme::scriptNodeSelected.green(),
                                   theme::scriptNodeSelected.blue(), 70),
                            9));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 12, 12);
        painter.setPen(QPen(theme::scriptNodeSelected, 3));
        painter.drawRoundedRect(frame, 12, 12);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.color);
    painter.drawEllipse(disc);

    painter.setFont(markFont());
    painter.setPen(theme::onScenarioMark);
    painter.drawText(disc, Qt::AlignCenter, look.mark);

    painter.setFont(labelFont());
    painter.setPen(theme::text);
    // The font is 11 pixels high, so a line takes 13.2. Measured from the top, the disc ends at 80
    // and the gap at 84, so two lines end at 110.4, inside the height of 112.
    const qreal lineHeight = 11 * 1.2;
    qreal y = disc.bottom() + labelGap;
    for (const QString &line : lines) {
        painter.drawText(QRectF(topLeft.x(), y, width, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                         line);
        y += lineHeight;
    }
}

void ScriptIcon::paintDeleteButton(QPainter &painter, QPointF topLeft)
{
    const QRectF button = deleteButton(topLeft);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::danger);
    painter.drawEllipse(button);
    painter.setPen(QPen(theme::onScenarioMark, 2));
    const QRectF cross = button.adjusted(7, 7, -7, -7);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

} // namespace hl
