/*
 * Keeps the full text apart from the text QLabel shows: elide() cuts m_text to the current width
 * and hands the result to setText, again after each change of text, font, style or size. The size
 * hints are measured from the full text, so a label that is cut still asks for its whole width.
 */
#include "ui/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMargins>
#include <QResizeEvent>
#include <QtMath>

#include <algorithm>

namespace hl {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
}

void ElidedLabel::setFullText(const QString &text)
{
    m_text = text;
    elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    // elidedText keeps the text whole only when its fractional advance fits, so round that up.
    const int advance = qCeil(QFontMetricsF(font()).horizontalAdvance(m_text));
    return {advance + marginsWidth(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("…")) + marginsWidth();
    // A text narrower than the ellipsis, such as an empty one, needs only its own width.
    return {std::min(least, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A style sheet or a new font changes what fits.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        elide();
        updateGeometry();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

int ElidedLabel::marginsWidth() const
{
    const QMargins margins = contentsMargins();
    // QLabel's margin() lies on both sides, so it counts twice.
    return margins.left() + margins.right() + 2 * margin();
}

void ElidedLabel::elide()
{
    const int room = contentsRect().width() - 2 * margin();
    // A label narrower than its margins gives a negative room, which is taken as 0.
    setText(fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(room, 0)));
}

} // namespace hl

#include "moc_elided_label.cpp"
