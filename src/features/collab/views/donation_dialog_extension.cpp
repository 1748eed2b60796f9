#include "features/collab/views/donation_dialog_extension.h"

#include "features/collab/views/donation_dialog.h"
#include "ui/await_dialog.h"
#include "ui/theme_colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace hl {

namespace {

// A dimmed layer over the whole window under the dialog: the page cannot be reached while the dialog
// is open, and a press on the layer (outside the dialog) closes it.
class DonationBarrier : public QWidget
{
public:
    explicit DonationBarrier(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("donationBarrier"));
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

QCoro::Task<void> DonationDialogExtension::showDonationDialog(ProviderContainer &providers, QWidget *context,
                                                              QString creatorId,
                                                              std::function<void()> onManage)
{
    QWidget *window = context->window();
    auto *barrier = new DonationBarrier(window);
    // Sized for the window, then laid in the barrier as a card of the page rather than a window.
    auto *dialog = new DonationDialog(providers, std::move(creatorId), std::move(onManage), window);
    dialog->setParent(barrier, Qt::Widget);
    barrier->hold(dialog);
    QObject::connect(dialog, &QDialog::finished, barrier, &QObject::deleteLater);
    barrier->show();
    barrier->raise();
    dialog->show();
    dialog->setFocus();
    co_await awaitDialog(dialog);
}

} // namespace hl
