/*
 * Counts paint events through a filter on qApp, so the application object must exist before a
 * PaintWait is made.
 */
#include "paint_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace hl::bench {

PaintWait::PaintWait()
{
    qApp->installEventFilter(this);
}

PaintWait::~PaintWait()
{
    qApp->removeEventFilter(this);
}

bool PaintWait::untilPainted(int limitMs)
{
    // Paints from before this call do not count.
    m_paints = 0;
    QElapsedTimer waited;
    waited.start();
    while (m_paints == 0 && waited.elapsed() < limitMs)
        QApplication::processEvents();
    QApplication::processEvents();
    // processEvents does not deliver deferred deletions, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_paints > 0;
}

bool PaintWait::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++m_paints;
    return QObject::eventFilter(watched, event);
}

} // namespace hl::bench
