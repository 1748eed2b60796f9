#include "ui/dialog_barrier.h"

#include "ui/theme_colors.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace hl {

namespace {

// The dimmed layer under the dialog, kept as large as the window and the dialog in its middle.
class DialogBarrier : public QWidget
{
public:
    explicit DialogBarrier(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("dialogBarrier"));
        setGeometry(window->rect());
        window->installEventFilter(this);
    }

    void hold(QDialog *dialog)
    {
        m_dialog = dialog;
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        }
        return QWidget::eventFilter(watched, event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        // Presses the dialog's own parts leave unhandled come up here too; those keep it open.
        if (m_dialog && !m_dialog->geometry().contains(event->position().toPoint()))
            m_dialog->reject();
    }

    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), theme::scrim); }

private:
    void place()
    {
        if (m_dialog)
            m_dialog->move(rect().center() - m_dialog->rect().center());
    }

    QPointer<QDialog> m_dialog;
};

} // namespace

QWidget *showOverWindow(QDialog *dialog, QWidget *context)
{
    auto *barrier = new DialogBarrier(context->window());
    // Laid in the layer as a card of the page rather than a window of its own.
    dialog->setParent(barrier, Qt::Widget);
    barrier->hold(dialog);
    QObject::connect(dialog, &QDialog::finished, barrier, &QObject::deleteLater);
    barrier->show();
    barrier->raise();
    dialog->show();
    dialog->setFocus();
    return barrier;
}

} // namespace hl
