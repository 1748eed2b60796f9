/*
 * Shows the slot when hold() takes in a message bar, then watches that bar and hides the slot
 * again once a Hide event leaves no unhidden bar among its children.
 */
#include "ui/message_bar_slot.h"

#include "ui/message_bar.h"

#include <QEvent>
#include <QVBoxLayout>

namespace hl {

MessageBarSlot::MessageBarSlot(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("messageBarSlot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setHidden(true);
}

void MessageBarSlot::hold(MessageBar *bar)
{
    layout()->addWidget(bar);
    bar->installEventFilter(this);
    show();
}

bool MessageBarSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        // A bar hidden with its window stays; only a bar hidden itself (dismissed) leaves.
        bool shown = false;
        // A dismissed bar stays a child until its deferred deletion, so its hidden state counts,
        // not its presence.
        for (const MessageBar *bar : findChildren<MessageBar *>(Qt::FindDirectChildrenOnly))
            shown = shown || !bar->isHidden();
        setVisible(shown);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace hl

#include "moc_message_bar_slot.cpp"
