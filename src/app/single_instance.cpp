#include "app/single_instance.h"

#include "base/log/console.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <optional>

namespace hl {

namespace {

const QString baseName = QStringLiteral("hearthloom-instance");
// Arguments are a few links and words; anything longer is not a start of this program.
constexpr qint64 maxMessageBytes = 1024 * 1024;
const QByteArray acknowledgement = "ok\n";
// The running instance answers from its event loop, which a busy start-up may hold for a while.
constexpr std::chrono::seconds handOverTimeLimit{10};
constexpr std::chrono::milliseconds retryPause{50};

QByteArray encode(const QStringList &arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> decode(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_lock(QDir(m_folder).filePath(baseName + u".lock"))
{
    // Only a process that is gone leaves a stale lock; a long-running instance never ages out.
    m_lock.setStaleLockTime(std::chrono::milliseconds::zero());
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultFolder()
{
    // Per user and owner-only ($XDG_RUNTIME_DIR, or a private folder Qt makes under the temp folder).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(baseName + u".socket");
}

QString SingleInstance::lockPath() const
{
    return m_lock.fileName();
}

SingleInstance::Outcome SingleInstance::claim(const QStringList &arguments)
{
    QDir().mkpath(m_folder);
    const QDeadlineTimer deadline(handOverTimeLimit);
    while (!deadline.hasExpired()) {
        if (m_lock.tryLock(std::chrono::milliseconds::zero())) {
            listen();
            return Outcome::Running;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // No lock can be taken here at all: run alone rather than not at all.
            printWarning(
                QStringLiteral("The instance lock %1 cannot be used; running without it.").arg(lockPath()));
            return Outcome::Running;
        }
        // The holder may be between taking the lock and listening, or may just have ended.
        if (handOver(arguments, std::chrono::milliseconds(deadline.remainingTime())))
            return Outcome::HandedOver;
        QThread::msleep(static_cast<unsigned long>(retryPause.count()));
    }
    return Outcome::Unreachable;
}

void SingleInstance::listen()
{
    // Holding the lock, any socket file here is a crashed run's.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        // Later starts then find no one to hand over to and wait their time out: still one instance.
        printWarning(QStringLiteral("Cannot listen for later starts on %1: %2")
                         .arg(socketPath(), m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            receive(socket);
    });
}

bool SingleInstance::handOver(const QStringList &arguments, std::chrono::milliseconds timeLimit)
{
    const QDeadlineTimer deadline(timeLimit);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == acknowledgement;
}

void SingleInstance::receive(QLocalSocket *socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto readArguments = [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maxMessageBytes)
                socket->abort();
            return;
        }
        const std::optional<QStringList> arguments = decode(socket->readLine(maxMessageBytes));
        if (!arguments) {
            socket->abort();
            return;
        }
        // Answer first: the other start ends as soon as it knows its arguments arrived.
        socket->write(acknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT argumentsReceived(*arguments);
    };
    connect(socket, &QLocalSocket::readyRead, this, readArguments);
    // What arrived with the connection itself announces nothing more.
    if (socket->bytesAvailable() > 0)
        readArguments();
}

} // namespace hl

#include "moc_single_instance.cpp"
