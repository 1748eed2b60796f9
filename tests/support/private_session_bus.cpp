/*
 * Runs a D-Bus session bus for the test process and, on request, a keyring daemon on it. Test
 * classes register by name what they need, and the lookups answer from those lists. The
 * constructor starts the bus first and publishes its address in the environment, where the keyring
 * and Qt's session connection find it. Failures are printed to standard error and do not throw, so
 * the object exists even when a daemon did not start.
 */
#include "private_session_bus.h"

#include "async_wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <cstdio>

namespace hl::test {

namespace {

// Applies to each wait on its own, so a whole start can take longer.
constexpr int startTimeoutMs = 10000;

// A session bus that listens in our folder and lets anyone own any name; no service folders, so
// nothing on it starts on demand.
QByteArray busConfiguration(const QString &folder)
{
    // With unix:dir the daemon picks the socket's name inside the folder, so the address is known
    // only once it is printed.
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=") +
           folder.toUtf8() +
           QByteArrayLiteral("</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n");
}

void complain(const QString &text)
{
    std::fprintf(stderr, "private session bus: %s\n", qPrintable(text));
}

// A static inside a function is created on first use, so registrations from other files' static
// initialisers work in whatever order they run.
QStringList &sessionBusUsers()
{
    static QStringList users;
    return users;
}

QStringList &keyringUsers()
{
    static QStringList users;
    return users;
}

PrivateSessionBus *currentBus = nullptr;

// Kills, then waits, so the process is gone before its QProcess is destroyed; null is allowed, for
// a daemon that was never created.
void stop(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    process->kill();
    process->waitForFinished();
    process.reset();
}

} // namespace

// The constant result lets a call initialise a static variable, which registers a class before
// main() runs.
bool registerSessionBusUser(const char *testClass, bool withKeyring)
{
    sessionBusUsers() << QString::fromUtf8(testClass);
    if (withKeyring)
        keyringUsers() << QString::fromUtf8(testClass);
    return true;
}

bool usesSessionBus(const QString &testClass)
{
    return sessionBusUsers().contains(testClass);
}

bool usesKeyring(const QString &testClass)
{
    return keyringUsers().contains(testClass);
}

PrivateSessionBus::PrivateSessionBus(bool withKeyring)
{
    currentBus = this;
    // The keyring needs the bus address, so it is not tried when the bus failed.
    if (startBus() && withKeyring)
        startKeyring();
}

PrivateSessionBus::~PrivateSessionBus()
{
    currentBus = nullptr;
    // The keyring is a client of the bus and is stopped while the bus still runs.
    stop(m_keyring);
    stop(m_bus);
}

PrivateSessionBus *PrivateSessionBus::current()
{
    return currentBus;
}

bool PrivateSessionBus::startBus()
{
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(busConfiguration(m_dir.path())) < 0) {
        complain(QStringLiteral("cannot write ") + config);
        return false;
    }
    // Closing flushes the configuration to disk before the daemon reads it.
    file.close();

    m_bus = std::make_unique<QProcess>();
    // Errors go to the test's own output, while standard output stays with us for the address.
    m_bus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Without --nofork the daemon could move to a process that stop() does not reach.
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    if (!m_bus->waitForStarted(startTimeoutMs)) {
        complain(QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString());
        return false;
    }
    // Output can arrive in pieces; only a whole line is sure to hold the full address.
    while (!m_bus->canReadLine()) {
        if (!m_bus->waitForReadyRead(startTimeoutMs)) {
            complain(QStringLiteral("dbus-daemon printed no address"));
            return false;
        }
    }
    // Drops the line break, which is not part of the address.
    const QByteArray address = m_bus->readLine().trimmed();
    // Must happen before the first use of QDBusConnection::sessionBus(), which keeps the
    // connection it once made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

bool PrivateSessionBus::startKeyring()
{
    // Its files and control socket stay in our folder, away from the user's own keyrings.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(data);
    QDir().mkpath(runtime);
    // Only the owner may enter the folder of the control socket (mode 0700).
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A copy of the current environment, so it already holds the bus address set by startBus();
    // the two folders below change for the keyring alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    m_keyring = std::make_unique<QProcess>();
    m_keyring->setProcessEnvironment(environment);
    // Nobody reads the daemon's standard output, so it is discarded rather than collected.
    m_keyring->setStandardOutputFile(QProcess::nullDevice());
    m_keyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --unlock reads the new keyring's password from standard input.
    m_keyring->start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring->waitForStarted(startTimeoutMs)) {
        complain(QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring->errorString());
        return false;
    }
    m_keyring->write("hearthloom-test");
    // The end of input tells the daemon that the password is complete.
    m_keyring->closeWriteChannel();

    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    // A started process is not yet a ready service: tests can use the keyring only once its name
    // is on the bus. The interface is null when the connection to the bus failed.
    if (!bus ||
        !hl::test::waitUntil([&] { return bus->isServiceRegistered(secrets).value(); }, startTimeoutMs)) {
        complain(QStringLiteral("the keyring did not come up on the bus"));
        // The process stays in m_keyring after this failure, and the destructor stops it.
        return false;
    }
    return true;
}

} // namespace hl::test
