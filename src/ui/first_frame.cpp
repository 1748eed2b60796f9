#include "ui/first_frame.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace hl {

namespace {

constexpr std::chrono::milliseconds fallbackDelay{500};

} // namespace

qint64 residentMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: files under /proc report a size of zero.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

FirstFrame::FirstFrame(QWidget *window) : QObject(window), m_window(window)
{
    // On the application: the window's own paint event does not come when its children cover it.
    qApp->installEventFilter(this);
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(fallbackDelay);
    connect(&m_fallback, &QTimer::timeout, this, [this] { markShown(false); });
    m_fallback.start();
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_shown && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == m_window) {
        // Queued, so that it runs once this paint is done and on screen.
        QMetaObject::invokeMethod(
            this, [this] { markShown(true); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrame::markShown(bool painted)
{
    if (m_shown)
        return;
    m_shown = true;
    m_fallback.stop();
    qApp->removeEventFilter(this);
    if (painted && qEnvironmentVariableIsSet("HL_REPORT_FIRST_FRAME")) {
        std::fprintf(stderr, "first-frame rss-kb=%lld\n", static_cast<long long>(residentMemoryKiB()));
        std::fflush(stderr);
    }
    Q_EMIT shown();
}

} // namespace hl

#include "moc_first_frame.cpp"
