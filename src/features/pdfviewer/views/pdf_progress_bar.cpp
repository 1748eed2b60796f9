/*
 * Draws a rounded track and its filled part, which glides to each new progress. setProgress only
 * sets the goal and starts the animation; the animation's ticks move m_shown, and painting reads
 * m_shown alone.
 */
#include "features/pdfviewer/views/pdf_progress_bar.h"

#include "ui/theme_colors.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace hl {

PdfProgressBar::PdfProgressBar(QWidget *parent)
    : QWidget(parent), m_light(0x90, 0xCA, 0xF9), m_medium(0x1E, 0x88, 0xE5)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slide.setDuration(300);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

void PdfProgressBar::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    // Compared with the goal, not with what is shown, so the same value reported again does not
    // restart a running slide.
    if (progress == m_target)
        return;
    m_target = progress;
    m_slide.stop();
    // Starts from what is on screen: at 0.3 on the way to 0.5, a new 0.8 slides from 0.3 without a
    // jump.
    m_slide.setStartValue(m_shown);
    m_slide.setEndValue(progress);
    m_slide.start();
}

void PdfProgressBar::setShades(const QColor &light, const QColor &medium)
{
    m_light = light;
    m_medium = medium;
    update();
}

void PdfProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    painter.setBrush(theme::quietFill);
    painter.drawRoundedRect(track, radius, radius);
    if (m_shown <= 0.0)
        return;
    const QRectF filled(track.left(), track.top(), track.width() * m_shown, track.height());
    // The gradient spans the filled part only, so its right end has the medium shade at any
    // progress.
    QLinearGradient gradient(filled.topLeft(), filled.topRight());
    gradient.setColorAt(0.0, m_light);
    gradient.setColorAt(1.0, m_medium);
    painter.setBrush(gradient);
    painter.drawRoundedRect(filled, radius, radius);
}

} // namespace hl

#include "moc_pdf_progress_bar.cpp"
