/*
 * Answers notification calls on the session bus and writes each one to standard output for the
 * parent process to read. The registered serve mode creates the object, exports its slots, claims
 * the service name, prints the ready line and enters the event loop. From there D-Bus calls land
 * in the slots, which report the call before they return their reply.
 */
#include "fake_notification_server.h"

#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

void report(const QJsonObject &call)
{
    // Compact JSON has no line breaks, so one line is always one whole call.
    const QByteArray line = QJsonDocument(call).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is buffered in blocks; without the flush the reader would wait for lines
    // that are still held here.
    std::fflush(stdout);
}

int serveFakeNotifications(const QStringList &capabilities)
{
    FakeNotificationServer server(capabilities);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes up before the name, so a client that sees the name owned also finds the
    // object behind it.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    report({{QStringLiteral("ready"), true}});
    return QCoreApplication::exec();
}

} // namespace

HL_REGISTER_SERVE_MODE("fake-notifications", serveFakeNotifications);

FakeNotificationServer::FakeNotificationServer(QStringList capabilities, QObject *parent)
    : QObject(parent), m_capabilities(std::move(capabilities))
{
}

QStringList FakeNotificationServer::GetCapabilities()
{
    report({{QStringLiteral("method"), QStringLiteral("GetCapabilities")}});
    return m_capabilities;
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                    const QString &summary, const QString &body, const QStringList &actions,
                                    const QVariantMap &hints, int expireTimeout)
{
    // Two new toasts get 41 and 42; a call with replacesId 41 then returns 41 and leaves the
    // counter at 43. An id that was never given out is echoed too.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    report({{QStringLiteral("method"), QStringLiteral("Notify")},
            {QStringLiteral("app_name"), appName},
            {QStringLiteral("replaces_id"), qint64(replacesId)},
            {QStringLiteral("app_icon"), appIcon},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("body"), body},
            {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
            {QStringLiteral("hints"), QJsonObject::fromVariantMap(hints)},
            {QStringLiteral("expire_timeout"), expireTimeout},
            {QStringLiteral("id"), qint64(id)}});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    report({{QStringLiteral("method"), QStringLiteral("CloseNotification")},
            {QStringLiteral("id"), qint64(id)}});
}

#include "moc_fake_notification_server.cpp"
