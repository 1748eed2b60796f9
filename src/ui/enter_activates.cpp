/*
 * Puts an event filter on the button that turns an Enter or Return key press into a click; the
 * filter is the button's child and is deleted with it.
 */
#include "ui/enter_activates.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QObject>

namespace hl {

namespace {

class EnterActivation : public QObject
{
public:
    explicit EnterActivation(QAbstractButton *button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (m_button->isEnabled())
            m_button->click();
        // Consumed even when the button is disabled, so the key does not reach the button's own
        // handling.
        return true;
    }

private:
    QAbstractButton *m_button;
};

} // namespace

void enterActivates(QAbstractButton *button)
{
    button->installEventFilter(new EnterActivation(button));
}

} // namespace hl
