/*
 * Draws a ring of spokes whose brightness trails off behind a moving step. A timer advances the
 * step and requests a repaint, and painting derives each spoke's opacity from its distance to that
 * step. Show and hide events start and stop the timer; the step survives, so the animation goes on
 * where it stopped.
 */
#include "ui/activity_spinner.h"

#include "ui/theme_colors.h"

#include <QPainter>

#include <chrono>

namespace hl {
namespace {

// One turn a second, one spoke at a time.
constexpr std::chrono::milliseconds stepInterval{1000 / ActivitySpinner::spokeCount};
constexpr qreal faintestSpoke = 0.25;

} // namespace

ActivitySpinner::ActivitySpinner(QWidget *parent) : QWidget(parent), m_colour(theme::spinnerSpoke)
{
    setObjectName(QStringLiteral("activitySpinner"));
    setFixedSize(2 * radius, 2 * radius);
    // The integer division gives 1000 / 12 = 83 ms, so a full turn takes 996 ms.
    m_timer.setInterval(stepInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokeCount;
        update();
    });
}

void ActivitySpinner::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);

    const qreal spokeWidth = radius / 5.0;
    // Points up from the centre: with radius 12 the width is 2.4 and the line runs from 6 to 10.8.
    // The round cap adds 1.2, ending exactly at the box's edge.
    const QLineF spoke(0, -radius * 0.5, 0, -radius + spokeWidth / 2);
    QPen pen(m_colour, spokeWidth, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokeCount; ++i) {
        // The spoke at the current step is the brightest; the ones behind it fade out.
        const int age = (m_step - i + spokeCount) % spokeCount;
        QColor colour = m_colour;
        // Age 0 gives opacity 1.0 and age 11 gives 0.25. At step 2, spoke 5 has age (2 - 5 + 12) %
        // 12 = 9, about 0.39.
        colour.setAlphaF(1.0 - (1.0 - faintestSpoke) * age / (spokeCount - 1));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokeCount);
        painter.drawLine(spoke);
        painter.restore();
    }
}

void ActivitySpinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void ActivitySpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace hl

#include "moc_activity_spinner.cpp"
