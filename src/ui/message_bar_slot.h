#pragma once

#include <QWidget>

namespace hl {

class MessageBar;

// A place in a window's layout for its message bars. A window with one shows its bars there, in room
// of their own, instead of over its content, where a bar would cover the window's buttons (a small
// dialog's, say). Without a shown bar the slot is hidden and takes no room.
class MessageBarSlot : public QWidget
{
    Q_OBJECT
public:
    explicit MessageBarSlot(QWidget *parent = nullptr);

    // Lays the bar out in the slot, which shows as long as the bar does.
    void hold(MessageBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace hl
