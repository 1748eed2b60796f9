#pragma once

#include <QFrame>

namespace hl {

// One of the content dialog's three add cards: an icon, a title and a subtitle, clicked as a whole.
// A disabled card is drawn dimmed and ignores clicks.
class ContentSourceCard : public QFrame
{
    Q_OBJECT

public:
    ContentSourceCard(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace hl
