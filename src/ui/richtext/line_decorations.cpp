/*
 * Paints list markers, tick boxes and quote bars around text that is already laid out, working
 * each one out from the block's line attributes and its layout geometry. Nothing is stored between
 * calls: paint() walks forward from the first visible block, and an ordered line's number is
 * counted afresh by walking backwards. The tick box is painted in the same rectangle that
 * checkboxRect() returns, so a caller testing a point against it agrees with what is on screen.
 */
#include "ui/richtext/line_decorations.h"

#include "ui/richtext/document_style.h"
#include "ui/richtext/format_properties.h"
#include "ui/richtext/line_attributes.h"
#include "ui/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>

namespace hl::richtext {

namespace {

constexpr qreal kBoxSize = 16;

// A missing "list", or one that is not a string, gives an empty kind, which callers treat as a
// line outside any list.
QString listKind(const QTextBlock &block)
{
    return lineAttributes(block).value(QStringLiteral("list")).toString();
}

// The block's rectangle in the document, and its first line's top and baseline.
struct BlockGeometry
{
    QRectF rect;
    qreal lineTop = 0;
    qreal lineHeight = 0;
    qreal baseline = 0;
};

// QTextLine::y() is relative to the block's layout, so the block's top is added to bring the line
// into document coordinates. A block with no laid-out lines keeps zeros for the line values.
BlockGeometry geometry(const QTextBlock &block)
{
    BlockGeometry result;
    result.rect = block.document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(0);
        result.lineTop = result.rect.top() + line.y();
        result.lineHeight = line.height();
        result.baseline = result.lineTop + line.ascent();
    }
    return result;
}

// Where the marker column of the block starts.
qreal markerLeft(const QTextBlock &block, const BlockGeometry &where)
{
    return where.rect.left() + block.blockFormat().leftMargin() - DocumentStyle::kListMarkerWidth;
}

void paintCheckbox(QPainter &painter, const QRectF &box, bool checked)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::checkTick);
        painter.drawRoundedRect(box, 3, 3);
        QPainterPath tick;
        // The corners are fractions of the box, so the tick scales with it. In a 16 by 16 box they
        // fall at about (3.5, 8.3), (6.7, 11.5) and (12.5, 4.8).
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.3);
        painter.setPen(QPen(theme::onAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(theme::checkBoxBorder, 1.5));
        painter.setBrush(theme::cardBackground);
        // A stroke is centred on its path, so moving the path in by half of the 1.5 pen keeps the
        // border inside the box.
        painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
    painter.restore();
}

} // namespace

QRectF LineDecorations::checkboxRect(const QTextBlock &block)
{
    const QString kind = listKind(block);
    if (kind != QLatin1String("checked") && kind != QLatin1String("unchecked"))
        return {};
    const BlockGeometry where = geometry(block);
    const qreal top = where.lineTop + (where.lineHeight - kBoxSize) / 2;
    return {markerLeft(block, where) + 4, top, kBoxSize, kBoxSize};
}

// Counts the ordered lines before this one at the same indent. For ordered lines at indents 0, 0,
// 1, 0 the numbers are 1, 2, 1, 3: the last line skips the nested one, and the nested one stops at
// once at its shallower parent.
int LineDecorations::ordinal(const QTextBlock &block)
{
    const int indent = indentLevel(lineAttributes(block));
    int number = 1;
    for (QTextBlock previous = block.previous(); previous.isValid(); previous = previous.previous()) {
        const QJsonObject attributes = lineAttributes(previous);
        const int previousIndent = indentLevel(attributes);
        // Tested before the deeper-indent case, so a plain line ends the list even when it is
        // indented further than the item.
        if (!attributes.value(QStringLiteral("list")).isString() || previousIndent < indent)
            break;
        if (previousIndent > indent)
            continue;
        // A bullet or checklist line at the same level also breaks the numbering, and the next
        // ordered line starts again at 1.
        if (attributes.value(QStringLiteral("list")).toString() != QLatin1String("ordered"))
            break;
        ++number;
    }
    return number;
}

void LineDecorations::paint(QPainter &painter, const QTextBlock &firstVisible, const QRectF &visible)
{
    for (QTextBlock block = firstVisible; block.isValid(); block = block.next()) {
        const BlockGeometry where = geometry(block);
        // Blocks run from top to bottom, so no later one can reach the visible area.
        if (where.rect.top() > visible.bottom())
            break;
        const QJsonObject attributes = lineAttributes(block);
        if (attributes.value(QStringLiteral("blockquote")).toBool()) {
            // The bar moves right with the indent level. It is drawn before the list check because
            // a quoted line may have no marker, or have both.
            const qreal x = where.rect.left() + indentLevel(attributes) * DocumentStyle::kIndentWidth;
            painter.fillRect(QRectF(x + 2, where.rect.top(), 4, where.rect.height()), theme::strongBorder);
        }
        const QString kind = listKind(block);
        if (kind.isEmpty())
            continue;
        if (kind == QLatin1String("checked") || kind == QLatin1String("unchecked")) {
            paintCheckbox(painter, checkboxRect(block), kind == QLatin1String("checked"));
            continue;
        }
        // The marker follows the line's own font and colour, but an underline or strike-out
        // belongs to the text and is left off.
        QFont font = block.charFormat().font();
        font.setUnderline(false);
        font.setStrikeOut(false);
        painter.setFont(font);
        painter.setPen(block.charFormat().foreground().color());
        const QString marker =
            kind == QLatin1String("ordered") ? QString::number(ordinal(block)) + u'.' : QStringLiteral("•");
        const qreal width = QFontMetricsF(font).horizontalAdvance(marker);
        // Right-aligned: every marker ends 6 before the block's left margin, so the dots of "9."
        // and "10." line up. The point given to drawText is on the baseline, which keeps the
        // marker level with the first line's text.
        painter.drawText(
            QPointF(markerLeft(block, where) + DocumentStyle::kListMarkerWidth - 6 - width, where.baseline),
            marker);
    }
}

} // namespace hl::richtext
