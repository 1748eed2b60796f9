#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace hl {

// Turns SIGINT and SIGTERM into a signal on the event loop, so that shutting down runs as ordinary
// code (saving, stopping services) instead of inside a signal handler. One at a time; the handlers
// that were installed before come back when it goes.
class ShutdownSignals : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

Q_SIGNALS:
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previousInterrupt = {};
    struct sigaction m_previousTerminate = {};
};

} // namespace hl
