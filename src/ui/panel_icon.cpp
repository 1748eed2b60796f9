/*
 * Draws small icons in a given colour and picks an icon and a colour for a type string.
 * paintPanelIcon() does the drawing on the caller's painter, from shapes measured as fractions of
 * the box or from text through drawSymbol(), so an icon scales with its box. panelIcon() runs it
 * on several pixmap sizes to build a QIcon. kindIcon() and kindColour() draw nothing themselves:
 * they match the same type strings, and their results can be passed to the drawing functions.
 */
#include "ui/panel_icon.h"

#include "ui/theme_colors.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hl {

namespace {

// Draws in the painter's current pen and leaves the font changed, which paintPanelIcon() undoes
// with its restore(). The pixel size is cut to a whole number and kept at 1 or more, since Qt
// takes no font size of zero: a box 16 high at scale 0.6 gives 9.
void drawSymbol(QPainter &painter, const QRectF &box, const QString &symbol, qreal scale, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(1, int(box.height() * scale)));
    font.setBold(bold);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, symbol);
}

// Gives one path for both thumb icons, which differ just in the brush. Heights are fractions from
// the top, as y grows downwards. The cuff ends at 0.26 of the width and the hand begins at 0.32,
// so a gap stays between them.
QPainterPath thumbPath(const QRectF &b)
{
    const qreal w = b.width();
    const qreal h = b.height();
    QPainterPath path;
    // The cuff on the left, then the hand with the thumb pointing up.
    path.addRect(QRectF(b.left() + 0.08 * w, b.top() + 0.45 * h, 0.18 * w, 0.45 * h));
    QPainterPath hand;
    hand.moveTo(b.left() + 0.32 * w, b.top() + 0.45 * h);
    hand.lineTo(b.left() + 0.48 * w, b.top() + 0.12 * h);
    hand.quadTo(b.left() + 0.62 * w, b.top() + 0.10 * h, b.left() + 0.58 * w, b.top() + 0.38 * h);
    hand.lineTo(b.left() + 0.84 * w, b.top() + 0.38 * h);
    hand.quadTo(b.left() + 0.95 * w, b.top() + 0.42 * h, b.left() + 0.90 * w, b.top() + 0.55 * h);
    hand.lineTo(b.left() + 0.82 * w, b.top() + 0.86 * h);
    hand.quadTo(b.left() + 0.78 * w, b.top() + 0.90 * h, b.left() + 0.72 * w, b.top() + 0.90 * h);
    hand.lineTo(b.left() + 0.32 * w, b.top() + 0.90 * h);
    hand.closeSubpath();
    return path.united(hand);
}

} // namespace

void paintPanelIcon(QPainter &painter, PanelIcon icon, const QRectF &box, const QColor &colour)
{
    // Pen, brush, font and render hint all change below; the matching restore() gives the caller's
    // painter back as it was, so a case must leave the switch with break, not return.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = box.width();
    const qreal h = box.height();
    // The stroke grows with the box but never gets thinner than 1: a width of 48 gives 4, a width
    // of 12 or less gives 1.
    QPen pen(colour, qMax(1.0, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    switch (icon) {
    case PanelIcon::Note: {
        const QRectF page(box.left() + 0.2 * w, box.top() + 0.1 * h, 0.6 * w, 0.8 * h);
        painter.drawRoundedRect(page, w / 16, w / 16);
        for (int i = 1; i <= 3; ++i) {
            // Dividing by 4.5 puts the lines at 2/9, 4/9 and 6/9 of the page, leaving its last
            // third empty.
            const qreal y = page.top() + page.height() * i / 4.5;
            painter.drawLine(QPointF(page.left() + 0.12 * w, y), QPointF(page.right() - 0.12 * w, y));
        }
        break;
    }
    case PanelIcon::Tree:
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(box.left() + 0.2 * w, box.top() + 0.08 * h, 0.6 * w, 0.55 * h));
        // The trunk starts at 0.6 of the height, just inside the crown, which ends at 0.63, so no
        // gap shows.
        painter.drawRect(QRectF(c.x() - 0.06 * w, box.top() + 0.6 * h, 0.12 * w, 0.3 * h));
        break;
    case PanelIcon::Pdf: {
        const QRectF page(box.left() + 0.15 * w, box.top() + 0.08 * h, 0.7 * w, 0.84 * h);
        painter.drawRoundedRect(page, w / 16, w / 16);
        drawSymbol(painter, page, QStringLiteral("PDF"), 0.3, true);
        break;
    }
    case PanelIcon::Question:
        painter.drawEllipse(box.adjusted(w * 0.1, h * 0.1, -w * 0.1, -h * 0.1));
        drawSymbol(painter, box, QStringLiteral("?"), 0.6, true);
        break;
    case PanelIcon::ThumbUp:
        painter.drawPath(thumbPath(box));
        break;
    case PanelIcon::ThumbUpFilled:
        painter.setBrush(colour);
        painter.drawPath(thumbPath(box));
        break;
    case PanelIcon::Quote:
        drawSymbol(painter, box, QStringLiteral("\u275D"), 0.9);
        break;
    case PanelIcon::People:
        painter.drawEllipse(QRectF(box.left() + 0.1 * w, box.top() + 0.2 * h, 0.3 * w, 0.3 * h));
        painter.drawEllipse(QRectF(box.left() + 0.55 * w, box.top() + 0.2 * h, 0.3 * w, 0.3 * h));
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse. Its rectangle reaches 1.08 of the height, below the box, but the drawn half
        // ends at 0.83.
        painter.drawArc(QRectF(box.left() + 0.02 * w, box.top() + 0.58 * h, 0.46 * w, 0.5 * h), 0, 180 * 16);
        painter.drawArc(QRectF(box.left() + 0.47 * w, box.top() + 0.58 * h, 0.46 * w, 0.5 * h), 0, 180 * 16);
        break;
    case PanelIcon::Person:
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(box.left() + 0.32 * w, box.top() + 0.12 * h, 0.36 * w, 0.36 * h));
        // A chord closes the arc with a straight line, so the brush can fill it; the half drawn
        // ends at 0.91 of the height.
        painter.drawChord(QRectF(box.left() + 0.15 * w, box.top() + 0.56 * h, 0.7 * w, 0.7 * h), 0, 180 * 16);
        break;
    case PanelIcon::Tune:
        for (int i = 0; i < 3; ++i) {
            const qreal y = box.top() + h * (0.25 + 0.25 * i);
            painter.drawLine(QPointF(box.left() + 0.12 * w, y), QPointF(box.right() - 0.12 * w, y));
            const qreal x = box.left() + w * (i == 1 ? 0.65 : 0.35);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(x, y), w * 0.08, w * 0.08);
        }
        break;
    case PanelIcon::Refresh:
        drawSymbol(painter, box, QStringLiteral("\u27F3"), 0.85);
        break;
    case PanelIcon::Close:
        painter.drawLine(QPointF(box.left() + 0.25 * w, box.top() + 0.25 * h),
                         QPointF(box.right() - 0.25 * w, box.bottom() - 0.25 * h));
        painter.drawLine(QPointF(box.right() - 0.25 * w, box.top() + 0.25 * h),
                         QPointF(box.left() + 0.25 * w, box.bottom() - 0.25 * h));
        break;
    case PanelIcon::Search:
        painter.drawEllipse(QRectF(box.left() + 0.15 * w, box.top() + 0.15 * h, 0.5 * w, 0.5 * h));
        // The lens has its centre at 0.4 and a radius of 0.25, so its rim on the diagonal lies at
        // about 0.577, where the handle starts.
        painter.drawLine(QPointF(box.left() + 0.58 * w, box.top() + 0.58 * h),
                         QPointF(box.right() - 0.12 * w, box.bottom() - 0.12 * h));
        break;
    case PanelIcon::Info:
        painter.drawEllipse(box.adjusted(w * 0.1, h * 0.1, -w * 0.1, -h * 0.1));
        drawSymbol(painter, box, QStringLiteral("i"), 0.55, true);
        break;
    case PanelIcon::Coffee:
        drawSymbol(painter, box, QStringLiteral("\u2615"), 0.85);
        break;
    case PanelIcon::Terminal:
        painter.drawRoundedRect(box.adjusted(w * 0.08, h * 0.15, -w * 0.08, -h * 0.15), w / 10, w / 10);
        drawSymbol(painter, box, QStringLiteral(">_"), 0.4, true);
        break;
    case PanelIcon::ErrorMark:
        painter.setBrush(colour);
        painter.drawEllipse(box.adjusted(w * 0.08, h * 0.08, -w * 0.08, -h * 0.08));
        // Changed after the disc is drawn, so that its outline keeps the icon's colour and just
        // the mark takes this one.
        painter.setPen(theme::onColour);
        drawSymbol(painter, box, QStringLiteral("!"), 0.6, true);
        break;
    }
    painter.restore();
}

QIcon panelIcon(PanelIcon icon, const QColor &colour)
{
    QIcon result;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined until filled, and the icon doesn't cover its whole
        // box.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintPanelIcon(painter, icon, QRectF(0, 0, size, size), colour);
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

// The match is exact and case-sensitive: "pdf" gives the Pdf icon, while "PDF" or an empty type
// gives the question mark.
PanelIcon kindIcon(const QString &type)
{
    if (type == u"note")
        return PanelIcon::Note;
    if (type == u"canvas")
        return PanelIcon::Tree;
    if (type == u"pdf")
        return PanelIcon::Pdf;
    return PanelIcon::Question;
}

// Keep the type strings in step with kindIcon(). pdfGreen matters for "pdf" alone; other types
// ignore it.
QColor kindColour(const QString &type, bool pdfGreen)
{
    if (type == u"note")
        return theme::noteKind;
    if (type == u"canvas")
        return theme::canvasKind;
    if (type == u"pdf")
        return pdfGreen ? theme::pdfKindReady : theme::pdfKind;
    return theme::otherKind;
}

} // namespace hl
