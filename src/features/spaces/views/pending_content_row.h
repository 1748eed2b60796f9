#pragma once

#include <QFrame>

class QToolButton;

namespace hl {

// One pending item of the content dialog: its name on one line (cut with an ellipsis), a second line
// (size, creation time or kind), and a remove button shown while the list may change.
class PendingContentRow : public QFrame
{
    Q_OBJECT

public:
    PendingContentRow(const QString &icon, const QString &title, const QString &subtitle, bool removable,
                      QWidget *parent);

Q_SIGNALS:
    void removeRequested();
};

} // namespace hl
