#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace hl {

// One main window per user. The first start holds a lock in the user's runtime folder for its whole
// life and listens on a local socket beside it; a later start (the launcher clicked twice, a link
// opened from the mail) hands its arguments to that one and ends. A lock left by a crashed run names
// a process that is gone, so it is taken over, and its socket with it.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        // This process is the running instance now.
        Running,
        // The running instance took the arguments; this process should end.
        HandedOver,
        // Another process holds the lock but did not take the arguments in time.
        Unreachable,
    };

    // `folder` holds the lock and the socket; the user's runtime folder by default.
    explicit SingleInstance(QString folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();

    Outcome claim(const QStringList &arguments);

    QString socketPath() const;
    QString lockPath() const;

Q_SIGNALS:
    // A later start's arguments (its program name excluded), in the running instance.
    void argumentsReceived(const QStringList &arguments);

private:
    void listen();
    bool handOver(const QStringList &arguments, std::chrono::milliseconds timeLimit);
    void receive(QLocalSocket *socket);

    QString m_folder;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace hl
