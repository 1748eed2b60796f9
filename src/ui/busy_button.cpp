/*
 * Swaps a button's label for a spinner overlay and back. Going busy saves the label and minimum
 * size, and going idle restores them, while an event filter keeps the overlay as large as the
 * button. The button is parent to both this object and the overlay.
 */
#include "ui/busy_button.h"

#include "ui/activity_spinner.h"
#include "ui/custom_loading_indicator.h"

#include <QAbstractButton>
#include <QEvent>

namespace hl {

BusyButton::BusyButton(QAbstractButton *button, const QColor &spinnerColour)
    : QObject(button), m_button(button), m_indicator(new CustomLoadingIndicator(button))
{
    m_indicator->spinner()->setColour(spinnerColour);
    // Clicks go to the button underneath; it is disabled while the indicator shows anyway.
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->hide();
    button->installEventFilter(this);
}

void BusyButton::setBusy(bool busy)
{
    // A second call with true would otherwise save the emptied label and lose the real one.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        m_label = m_button->text();
        m_minimumSize = m_button->minimumSize();
        // Without its label the button would shrink in its layout.
        m_button->setMinimumSize(m_button->size().expandedTo(m_minimumSize));
        m_button->setText(QString());
        m_indicator->setGeometry(m_button->rect());
        m_indicator->raise();
        m_indicator->show();
    } else {
        m_indicator->hide();
        // Puts back the text saved at the start, so a label set while busy is overwritten.
        m_button->setText(m_label);
        m_button->setMinimumSize(m_minimumSize);
    }
    m_button->setEnabled(!busy);
}

bool BusyButton::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay is in no layout, so it has to follow the button's size by hand.
    if (watched == m_button && event->type() == QEvent::Resize)
        m_indicator->setGeometry(m_button->rect());
    return QObject::eventFilter(watched, event);
}

} // namespace hl

#include "moc_busy_button.cpp"
