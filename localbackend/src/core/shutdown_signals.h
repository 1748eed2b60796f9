#pragma once

#include <QObject>

class QSocketNotifier;

namespace hl::localbackend {

// Turns SIGINT and SIGTERM into a signal on the event loop, so shutdown runs as ordinary code
// (stop the services, stop the cluster) instead of inside a signal handler.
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
};

} // namespace hl::localbackend
