/*
 * Remembers the height Qt computes for each width, so repeated layout passes over an unchanged
 * label cost a hash lookup.
 */
#include "features/chat/views/wrapped_label.h"

#include <QEvent>

namespace hl {

WrappedLabel::WrappedLabel(QWidget *parent) : QLabel(parent)
{
    setWordWrap(true);
}

void WrappedLabel::setWrappedText(const QString &text)
{
    // setText() alone leaves the remembered heights in place, so new text has to come through
    // here.
    m_heights.clear();
    setText(text);
}

int WrappedLabel::heightForWidth(int width) const
{
    const auto known = m_heights.constFind(width);
    if (known != m_heights.constEnd())
        return *known;
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

void WrappedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange)
        m_heights.clear();
    QLabel::changeEvent(event);
}

} // namespace hl
