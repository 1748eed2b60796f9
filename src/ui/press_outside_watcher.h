#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;

namespace hl {

// Tells once when a mouse press lands inside `area` but outside the widgets it keeps (an open panel,
// the button that opens it), then stops watching until armed again. The press still goes on to the
// widget it was meant for: the click that closes a panel also places the caret or presses the button
// beneath it. Presses in other windows (dialogs, menus) never count.
class PressOutsideWatcher : public QObject
{
    Q_OBJECT
public:
    explicit PressOutsideWatcher(QWidget *area);
    ~PressOutsideWatcher() override;

    // A press on `widget`, where it shows, is no press outside.
    void keep(QWidget *widget);
    void arm();
    void disarm();
    bool isArmed() const { return m_armed; }

Q_SIGNALS:
    void pressedOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOnKeptWidget(QPointF globalPosition) const;

    QWidget *m_area;
    QList<QPointer<QWidget>> m_kept;
    bool m_armed = false;
};

} // namespace hl
