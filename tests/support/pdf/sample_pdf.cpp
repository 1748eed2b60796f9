/*
 * Produces predictable page texts and a PDF that holds them, so a test can compare what it
 * extracts or finds with samplePageText(). Pages count from 1 in both.
 */
#include "support/pdf/sample_pdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

namespace hl::test {

QString samplePageText(int page)
{
    // One arg() call replaces both %1 marks, so page 3 has its number in the heading and in the
    // sentence.
    QString text = QStringLiteral("%1쪽 보고서 요약\n\nSection %1 describes the quarterly figures of the "
                                  "garden project, with notes on soil, water and harvest.")
                       .arg(page);
    if (page == 4)
        text += QStringLiteral(" A zebra was seen near the fence.");
    // Two separate matches on one page let a search be tested for more than one hit per page.
    if (page == 15)
        text += QStringLiteral(" The zebra crossing was painted, and a second zebra sign went up.");
    return text;
}

QStringList samplePageTexts(int pages)
{
    QStringList texts;
    for (int page = 1; page <= pages; ++page)
        texts << samplePageText(page);
    return texts;
}

QByteArray samplePdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The inner block ends the painter and then the writer, which completes the PDF before the
    // bytes are returned.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one unit is one point, so the 14 pixel font is 14 points high and
        // the text box 480 by 700 points.
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WordWrap);
        for (int page = 1; page <= pages; ++page) {
            // The writer starts with a page already open; a call before page 1 would leave a blank
            // one in front.
            if (page > 1)
                writer.newPage();
            painter.drawText(QRectF(50, 60, 480, 700), samplePageText(page), wrap);
        }
    }
    return bytes;
}

} // namespace hl::test
