/*
 * Cuts the label's text again on each resize, starting from the stored full text, so a wider label
 * regains what a narrower one lost.
 */
#include "features/spaces/views/elided_line.h"

#include <QResizeEvent>

namespace hl {

ElidedLine::ElidedLine(const QString &text, QWidget *parent) : QLabel(parent), m_text(text)
{
    setToolTip(text);
    // Ignored lets a layout make the label narrower than its text, so a long title can't force the
    // row wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(40);
    elide();
}

void ElidedLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLine::elide()
{
    setText(fontMetrics().elidedText(m_text, Qt::ElideRight, qMax(width(), 40)));
}

} // namespace hl

#include "moc_elided_line.cpp"
