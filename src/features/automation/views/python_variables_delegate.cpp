/*
 * Draws each variable as a rounded box with the name and type above the lines of its value, and
 * tells the view how tall that box is. paint and sizeHint work out the entry width, the fonts and
 * the wrapped lines through the same helpers; a margin changed in one must be changed in the
 * other, or text is cut off. Nothing is cached, so the value is wrapped anew on each call.
 */
#include "features/automation/views/python_variables_delegate.h"

#include "features/automation/views/python_variables_model.h"
#include "ui/theme_colors.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace hl {

namespace {

constexpr int nameValueGap = 4;
constexpr int padding = 8;

// Entries are as wide as the list less room for its scroll bar, shown or not, so that a row's height
// does not change when the bar comes or goes.
constexpr int scrollBarRoom = 10;

// A list 282 pixels wide gives entries of 272. When the option carries no item view, the item's
// own rectangle decides.
int entryWidth(const QStyleOptionViewItem &option)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->width() - scrollBarRoom;
    return option.rect.width();
}

QFont nameFont(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont typeFont(QFont font)
{
    font.setItalic(true);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

} // namespace

// Only the size comes from `base`: a base of 10 points gives the system's fixed font at 9.
QFont PythonVariablesDelegate::valueFont(const QFont &base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF() * 0.9);
    return font;
}

QStringList PythonVariablesDelegate::valueLines(const QString &value, const QFont &font, int width)
{
    QStringList lines;
    if (value.isEmpty())
        return lines;
    QTextLayout layout(value, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks, so it has to be set before textLength is read.
        line.setLineWidth(width);
        // There is a fourth line, so the third is joined with all the text that follows and cut to
        // the width. Of five wrapped lines, the first two stay as they are and the third is made
        // from lines three to five.
        if (lines.size() == maxValueLines) {
            const QFontMetrics metrics(font);
            lines.last() =
                metrics.elidedText(lines.last() + value.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines.append(value.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

void PythonVariablesDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect entry(option.rect.topLeft(), QSize(entryWidth(option), option.rect.height()));
    // The half pixel keeps the 1 pixel border sharp; the other 2 pixels at top and bottom separate
    // the boxes of neighbouring rows.
    const QRectF box = QRectF(entry).adjusted(0.5, 2.5, -0.5, -2.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    painter->fillPath(shape, theme::variablesEntry);
    painter->setPen(QPen(theme::variablesBorder, 1));
    painter->drawPath(shape);

    const int left = entry.left() + padding;
    const int width = entry.width() - 2 * padding;
    int y = option.rect.top() + 2 + padding / 2;
    const QString name = index.data(PythonVariablesModel::NameRole).toString();
    const QFont nameFace = nameFont(option.font);
    const QFontMetrics nameMetrics(nameFace);
    painter->setFont(nameFace);
    painter->setPen(theme::accentOnDark);
    // At most two thirds of the line go to the name, so that a long one leaves room for the type:
    // 170 of 256 pixels.
    const QString shownName = nameMetrics.elidedText(name, Qt::ElideRight, width * 2 / 3);
    painter->drawText(QPoint(left, y + nameMetrics.ascent()), shownName);
    painter->setFont(typeFont(option.font));
    painter->setPen(theme::grey);
    const QString type = QStringLiteral("(") + index.data(PythonVariablesModel::TypeRole).toString() + u')';
    const int typeLeft = left + nameMetrics.horizontalAdvance(shownName) + 6;
    painter->drawText(
        QRect(typeLeft, y, std::max(0, left + width - typeLeft), nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter->font()).elidedText(type, Qt::ElideRight, left + width - typeLeft));
    y += nameMetrics.height() + nameValueGap;

    const QFont valueFace = valueFont(option.font);
    const QFontMetrics valueMetrics(valueFace);
    painter->setFont(valueFace);
    painter->setPen(theme::textOnDark);
    for (const QString &line :
         valueLines(index.data(PythonVariablesModel::ValueRole).toString(), valueFace, width)) {
        painter->drawText(QPoint(left, y + valueMetrics.ascent()), line);
        y += valueMetrics.lineSpacing();
    }
    painter->restore();
}

QSize PythonVariablesDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = entryWidth(option);
    const QFont valueFace = valueFont(option.font);
    // An empty value still counts as one line, so its box is as tall as that of a one-line value.
    const qsizetype lines = std::max<qsizetype>(
        1, valueLines(index.data(PythonVariablesModel::ValueRole).toString(), valueFace, width - 2 * padding)
               .size());
    // The 4 is the 2 pixel gap above and below the box, and the padding is split into halves;
    // paint starts its text at the matching 2 + 4 pixels.
    const int height = 4 + padding + QFontMetrics(nameFont(option.font)).height() + nameValueGap +
                       int(lines) * QFontMetrics(valueFace).lineSpacing();
    return {width, height};
}

} // namespace hl

#include "moc_python_variables_delegate.cpp"
