#include "ui/press_outside_watcher.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace hl {

PressOutsideWatcher::PressOutsideWatcher(QWidget *area) : QObject(area), m_area(area)
{
}

PressOutsideWatcher::~PressOutsideWatcher()
{
    disarm();
}

void PressOutsideWatcher::keep(QWidget *widget)
{
    m_kept.append(widget);
}

void PressOutsideWatcher::arm()
{
    if (m_armed)
        return;
    m_armed = true;
    // Every widget of the area takes its own presses, so only the application sees them all.
    QCoreApplication::instance()->installEventFilter(this);
}

void PressOutsideWatcher::disarm()
{
    if (!m_armed)
        return;
    m_armed = false;
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PressOutsideWatcher::isOnKeptWidget(QPointF globalPosition) const
{
    for (const QPointer<QWidget> &kept : m_kept) {
        if (kept && kept->isVisible() && kept->rect().contains(kept->mapFromGlobal(globalPosition.toPoint())))
            return true;
    }
    return false;
}

bool PressOutsideWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (m_armed && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // A press the widget under it leaves goes on to its parents: judged by where it landed, each
        // of them sees the same press.
        const auto *widget = static_cast<QWidget *>(watched);
        const auto *press = static_cast<QMouseEvent *>(event);
        if ((widget == m_area || m_area->isAncestorOf(widget)) && !isOnKeptWidget(press->globalPosition())) {
            disarm();
            Q_EMIT pressedOutside();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hl

#include "moc_press_outside_watcher.cpp"
