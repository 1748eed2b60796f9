/*
 * Paints a page with its top right corner cut off and "PDF" across it; side margins, fold and type
 * follow the widget's size.
 */
#include "features/pdfviewer/views/pdf_mark.h"

#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace hl {

PdfMark::PdfMark(int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

void PdfMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF page = QRectF(rect()).adjusted(width() * 0.15, 1, -width() * 0.15, -1);
    const qreal fold = page.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    painter.fillPath(sheet, theme::pdfMark);

    QFont font = painter.font();
    font.setBold(true);
    // At size 40 the page is 28 wide and the type 10 px; at size 20 the result would be 5, so the
    // minimum of 6 applies.
    font.setPixelSize(qMax(6, int(page.width() * 0.36)));
    painter.setFont(font);
    painter.setPen(theme::onColour);
    // Lowering only the top edge moves the centred text down by 0.3 of the fold.
    painter.drawText(page.adjusted(0, fold * 0.6, 0, 0), Qt::AlignCenter, QStringLiteral("PDF"));
}

} // namespace hl

#include "moc_pdf_mark.cpp"
