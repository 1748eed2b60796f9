/*
 * Draws a small line icon for a processing stage and supplies the words and colour that go with
 * it. setStatus stores the stage and asks for a repaint, and paintEvent picks the shape by stage
 * and the colour through statusColour. The two static functions depend on no widget, so a caller
 * can use them without an icon.
 */
#include "features/pdfviewer/views/pdf_status_icon.h"

#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace hl {

using Status = PdfProcessingStatus;

PdfStatusIcon::PdfStatusIcon(QWidget *parent) : QWidget(parent)
{
    setFixedSize(24, 24);
}

void PdfStatusIcon::setStatus(PdfProcessingStatus status)
{
    // The same stage set again costs no repaint.
    if (status == m_status)
        return;
    m_status = status;
    update();
}

QString PdfStatusIcon::statusText(PdfProcessingStatus status)
{
    // Every stage is listed and there is no default, so a compiler can warn when a new one is
    // added. The return after the switch serves values outside the enum.
    switch (status) {
    case Status::idle:
        return QStringLiteral("준비 중...");
    case Status::uploading:
        return QStringLiteral("Supabase Storage에 업로드 중...");
    case Status::extracting:
        return QStringLiteral("PDF 텍스트 추출 중...");
    case Status::embedding:
        return QStringLiteral("AI 임베딩 생성 중...");
    case Status::storing:
        return QStringLiteral("Vector Store에 저장 중...");
    case Status::completed:
        return QStringLiteral("처리 완료!");
    case Status::error:
        return QStringLiteral("오류 발생");
    }
    return {};
}

QColor PdfStatusIcon::statusColour(PdfProcessingStatus status)
{
    switch (status) {
    case Status::idle:
        return theme::secondaryText;
    case Status::uploading:
        return theme::working;
    case Status::extracting:
        return theme::pdfExtracting;
    case Status::embedding:
        return theme::pdfEmbedding;
    // Storing and completed share a colour; the shape and the words tell them apart.
    case Status::storing:
    case Status::completed:
        return theme::success;
    case Status::error:
        return theme::alert;
    }
    return theme::mutedMark;
}

void PdfStatusIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = statusColour(m_status);
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // The box is 18 by 18, from 3 to 21 both ways, with its centre at (12, 12). The offsets below
    // are fixed pixels that count on this size.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    const QPointF c = box.center();
    switch (m_status) {
    case Status::idle: {
        // The outline passes through the centre twice, which makes two triangles that meet at
        // their tips.
        QPainterPath glass;
        glass.moveTo(box.topLeft());
        glass.lineTo(box.topRight());
        glass.lineTo(c);
        glass.lineTo(box.bottomRight());
        glass.lineTo(box.bottomLeft());
        glass.lineTo(c);
        glass.closeSubpath();
        painter.drawPath(glass);
        break;
    }
    case Status::uploading: {
        QPainterPath cloud;
        cloud.addEllipse(QRectF(box.left(), c.y() - 2, box.width() * 0.45, box.height() * 0.45));
        cloud.addEllipse(QRectF(c.x() - 4, box.top() + 1, box.width() * 0.55, box.height() * 0.55));
        cloud.addEllipse(
            QRectF(box.right() - box.width() * 0.4, c.y() - 2, box.width() * 0.4, box.height() * 0.45));
        // The three ellipses overlap, and the path's default odd-even rule would leave holes
        // there; simplified() merges them into one outline first.
        painter.fillPath(cloud.simplified(), colour);
        // The arrow comes after the fill, which would otherwise cover it, and needs a colour of
        // its own to show on the cloud.
        painter.setPen(QPen(theme::onColour, 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(c.x(), c.y() + 5), QPointF(c.x(), c.y() - 2));
        painter.drawLine(QPointF(c.x() - 3, c.y() + 1), QPointF(c.x(), c.y() - 2));
        painter.drawLine(QPointF(c.x() + 3, c.y() + 1), QPointF(c.x(), c.y() - 2));
        break;
    }
    case Status::extracting:
        painter.drawRoundedRect(box.adjusted(0, 3, 0, -3), 2, 2);
        // A line of text at mid-height from x 7 to 15, then an upright cursor at x 18.
        painter.drawLine(QPointF(box.left() + 4, c.y()), QPointF(box.right() - 6, c.y()));
        painter.drawLine(QPointF(box.right() - 3, c.y() - 4), QPointF(box.right() - 3, c.y() + 4));
        break;
    case Status::embedding: {
        QPainterPath head;
        head.moveTo(box.left() + 4, box.bottom());
        head.lineTo(box.left() + 4, c.y() + 3);
        // Angles run counter-clockwise from three o'clock, so the negative sweep goes clockwise
        // from 200 over the top to -20, a little below the middle on the right. arcTo also draws
        // the line that joins the neck to the arc.
        head.arcTo(QRectF(box.left(), box.top(), box.width(), box.height() * 0.8), 200, -220);
        head.lineTo(box.right(), c.y() + 2);
        head.lineTo(box.right() - 3, c.y() + 4);
        head.lineTo(box.right() - 3, box.bottom());
        painter.drawPath(head);
        painter.drawEllipse(QPointF(c.x(), c.y() - 2), 2.5, 2.5);
        break;
    }
    case Status::storing:
        // Each slab takes a 6 px step and is 4.5 tall, which leaves gaps of 1.5: the tops lie at
        // 3, 9 and 15.
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(
                QRectF(box.left(), box.top() + i * box.height() / 3, box.width(), box.height() / 3 - 1.5),
                1.5, 1.5);
        break;
    case Status::completed:
        painter.drawEllipse(box);
        // The tick runs from (8, 12) down to (11, 15) and up to (16, 9).
        painter.drawPolyline(QPolygonF(
            {QPointF(c.x() - 4, c.y()), QPointF(c.x() - 1, c.y() + 3), QPointF(c.x() + 4, c.y() - 3)}));
        break;
    case Status::error:
        painter.drawEllipse(box);
        painter.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 1));
        // The pen's round cap turns this single point into the dot of the exclamation mark.
        painter.drawPoint(QPointF(c.x(), c.y() + 4));
        break;
    }
}

} // namespace hl

#include "moc_pdf_status_icon.cpp"
