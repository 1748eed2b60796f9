#include "ui/first_frame.h"

#include <QEvent>
#include <QFile>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace hl {

namespace {

constexpr std::chrono::milliseconds fallbackDelay{500};

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

FirstFrame::FirstFrame(QWidget *window) : QObject(window)
{
    window->installEventFilter(this);
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(fallbackDelay);
    connect(&m_fallback, &QTimer::timeout, this, [this] { markShown(false); });
    m_fallback.start();
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_shown) {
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
    parent()->removeEventFilter(this);
    if (painted && qEnvironmentVariableIsSet("HL_REPORT_FIRST_FRAME")) {
        std::fprintf(stderr, "first-frame rss-kb=%lld\n", static_cast<long long>(residentKiB()));
        std::fflush(stderr);
    }
    Q_EMIT shown();
}

} // namespace hl
