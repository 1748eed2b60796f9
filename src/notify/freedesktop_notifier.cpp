/*
 * Shows and closes toasts through asynchronous D-Bus calls, and turns to the fallback notifier
 * when the service gives no usable reply. showToast() first learns whether bodies are read as
 * markup, then sends Notify and stores the returned id under the toast's group and tag;
 * removeToast() uses that id to close it. A method that needs its members after a co_await holds a
 * QPointer to itself, since the notifier may be destroyed during the wait.
 */
#include "notify/freedesktop_notifier.h"

#include "base/error/app_exception.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <QCoroSignal>

namespace hl {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// A service that takes longer is as good as absent for a reminder.
constexpr int callTimeoutMs = 5000;
// Let the service decide how long the toast stays.
constexpr int serverDefaultExpiry = -1;

// Tests for a real reply rather than for an error, so an invalid message counts as failed too.
bool failed(const QDBusMessage &reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

QString problemOf(const QDBusMessage &reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(std::unique_ptr<DesktopNotifier> fallback, QDBusConnection bus,
                                         QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_fallback(std::move(fallback))
{
}

FreedesktopNotifier::~FreedesktopNotifier() = default;

QCoro::Task<QDBusMessage> FreedesktopNotifier::call(QString method, QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusPendingCall pending = m_bus.asyncCall(message, callTimeoutMs);
    // Without a bus the call is over before it starts, and a watcher would never report it.
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    // Only locals are read after the wait, so the notifier's life needs no check here.
    co_return pending.reply();
}

QCoro::Task<std::optional<bool>> FreedesktopNotifier::bodyMarkupSupported()
{
    // Only an answer is cached: after a failed call the member stays empty and the next toast asks
    // again.
    if (m_bodyMarkup)
        co_return m_bodyMarkup;
    QPointer<FreedesktopNotifier> self(this);
    const QDBusMessage reply = co_await call(QStringLiteral("GetCapabilities"), {});
    if (!self || failed(reply))
        co_return std::nullopt;
    // A reply without arguments gives an empty list here and so counts as no markup support.
    m_bodyMarkup = reply.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    co_return m_bodyMarkup;
}

QCoro::Task<void> FreedesktopNotifier::showToast(DesktopNotification notification)
{
    QPointer<FreedesktopNotifier> self(this);
    const std::optional<bool> bodyMarkup = co_await bodyMarkupSupported();
    // Must come before the test for an empty answer, because bodyMarkupSupported() also returns
    // nothing when the notifier is gone, and m_fallback is gone with it.
    if (!self)
        co_return;
    if (!bodyMarkup) {
        co_await showWithFallback(std::move(notification),
                                  QStringLiteral("no desktop notification service answered"));
        co_return;
    }

    const std::pair key{notification.group, notification.tag};
    const QVariantMap hints{{QStringLiteral("x-hearthloom-group"), notification.group},
                            {QStringLiteral("x-hearthloom-tag"), notification.tag}};
    // Order and types follow the Notify call, with an unsigned id and a signed expiry. An unknown
    // key gives id 0, which asks for a new toast; a stored id replaces that toast.
    QVariantList arguments{QString::fromLatin1(applicationName),
                           m_shownIds.value(key),
                           QString(),
                           notification.title,
                           *bodyMarkup ? notification.body.toHtmlEscaped() : notification.body,
                           QStringList(),
                           hints,
                           serverDefaultExpiry};
    const QDBusMessage reply = co_await call(QStringLiteral("Notify"), std::move(arguments));
    if (!self)
        co_return;
    if (failed(reply)) {
        co_await showWithFallback(std::move(notification), problemOf(reply));
        co_return;
    }
    m_shownIds.insert(key, reply.arguments().value(0).toUInt());
}

// Without a fallback the problem reaches whoever awaits show().
QCoro::Task<void> FreedesktopNotifier::showWithFallback(DesktopNotification notification, QString problem)
{
    if (!m_fallback)
        throw AppException(QStringLiteral("Could not show the notification: ") + problem);
    co_await m_fallback->show(std::move(notification));
}

QCoro::Task<void> FreedesktopNotifier::removeToast(QString tag, QString group)
{
    QPointer<FreedesktopNotifier> self(this);
    if (const auto shown = m_shownIds.constFind({group, tag}); shown != m_shownIds.constEnd()) {
        const uint id = shown.value();
        // Erased before the wait: the iterator may not outlive changes made to the hash meanwhile,
        // and a toast shown under the same tag during the wait keeps its new id.
        m_shownIds.erase(shown);
        // A toast the user already dismissed answers with an error; it is gone either way.
        QVariantList arguments{id};
        co_await call(QStringLiteral("CloseNotification"), std::move(arguments));
        if (!self)
            co_return;
    }
    // Asked whether or not an id was found, since the toast may have gone to the fallback while
    // the service was away.
    if (m_fallback)
        co_await m_fallback->remove(std::move(tag), std::move(group));
}

} // namespace hl

#include "moc_freedesktop_notifier.cpp"
