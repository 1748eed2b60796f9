/*
 * Sends toasts through the notifier and checks what reaches the notification service at the other
 * end of the bus. startFake() runs this same test program again as the service, and its output
 * lines are collected in m_lines, which calls() filters by method. Tests wait for the expected
 * number of calls before reading them, because the output arrives separately from the D-Bus reply.
 * The last test starts no service and checks the fallback instead.
 */
#include "base/error/app_exception.h"
#include "fake_notification_server.h"
#include "notify/freedesktop_notifier.h"
#include "support/async_wait.h"
#include "support/private_session_bus.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_registry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

using hl::test::RecordingDesktopNotifier;

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

// Takes the tag first, while the notification is filled in the order title, body, tag, group. The
// group is fixed, so tests that remove a toast have to name "default_group".
hl::DesktopNotification toast(const QString &tag, const QString &title, const QString &body = QString())
{
    return {title, body, tag, QStringLiteral("default_group"), QString()};
}

} // namespace

// Runs against a fake notification service in a child process on the run's private session bus.
class FreedesktopNotifierTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The run's private bus, where nothing but the fake can own the service's name.
    void initTestCase()
    {
        // The connection is checked first because interface() returns null when there is no bus.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QVERIFY(!bus->isServiceRegistered(serviceName));
        // A service the bus could start on demand would answer in the tests that need the name to
        // have no owner.
        QVERIFY(!bus->activatableServiceNames().value().contains(serviceName));
    }

    // Qt Test runs this after each test function and each data row, also after a failure, so no
    // fake is left owning the name for the next one.
    void cleanup() { stopFake(); }

    void notifyCarriesTheToast_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("expectedBody");
        const QString body = QStringLiteral("<b>회의</b> & <a href=\"https://x\">x</a>");
        QTest::addRow("plain-text service") << QStringList{QStringLiteral("body")} << body;
        // A service that reads markup would show "<b>" as bold text, so the body is escaped for
        // it. One without that capability would show the escapes themselves, so it gets the text
        // unchanged.
        QTest::addRow("markup service: escaped, shown as typed")
            << QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
            << QStringLiteral(
                   "&lt;b&gt;회의&lt;/b&gt; &amp; &lt;a href=&quot;https://x&quot;&gt;x&lt;/a&gt;");
    }

    void notifyCarriesTheToast()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, expectedBody);
        QVERIFY(startFake(capabilities));
        hl::FreedesktopNotifier notifier;

        hl::test::waitFor(notifier.show(toast(QStringLiteral("mention-7"), QStringLiteral("새로운 멘션!"),
                                              QStringLiteral("<b>회의</b> & <a href=\"https://x\">x</a>"))));
        QVERIFY(waitForCalls(QStringLiteral("Notify"), 1));
        const QJsonObject notify = calls(QStringLiteral("Notify")).first();
        QCOMPARE(notify[QStringLiteral("app_name")].toString(), QStringLiteral("Hearthloom"));
        // Zero asks the service for a new notification rather than a replacement.
        QCOMPARE(notify[QStringLiteral("replaces_id")].toInteger(), 0);
        QCOMPARE(notify[QStringLiteral("app_icon")].toString(), QString());
        QCOMPARE(notify[QStringLiteral("summary")].toString(), QStringLiteral("새로운 멘션!"));
        QCOMPARE(notify[QStringLiteral("body")].toString(), expectedBody);
        QVERIFY(notify[QStringLiteral("actions")].toArray().isEmpty());
        // In the notification protocol -1 leaves the display time to the service.
        QCOMPARE(notify[QStringLiteral("expire_timeout")].toInt(), -1);
        const QJsonObject hints = notify[QStringLiteral("hints")].toObject();
        QCOMPARE(hints[QStringLiteral("x-hearthloom-group")].toString(), QStringLiteral("default_group"));
        QCOMPARE(hints[QStringLiteral("x-hearthloom-tag")].toString(), QStringLiteral("mention-7"));
    }

    // The notifier has to remember the id the service returned for each tag and group. The fake
    // gives 41 to "a" and 42 to "b"; showing "a" again must send 41 as the id to replace, and
    // removing it must close 41.
    void sameTagReplacesAndRemoveClosesByTheServersId()
    {
        QVERIFY(startFake({QStringLiteral("body")}));
        hl::FreedesktopNotifier notifier;

        hl::test::waitFor(notifier.show(toast(QStringLiteral("a"), QStringLiteral("first"))));
        hl::test::waitFor(notifier.show(toast(QStringLiteral("b"), QStringLiteral("other"))));
        hl::test::waitFor(notifier.show(toast(QStringLiteral("a"), QStringLiteral("again"))));
        QVERIFY(waitForCalls(QStringLiteral("Notify"), 3));
        const QList<QJsonObject> notifies = calls(QStringLiteral("Notify"));
        const qint64 idOfA = notifies[0][QStringLiteral("id")].toInteger();
        const qint64 idOfB = notifies[1][QStringLiteral("id")].toInteger();
        // The high first id matters here: a notifier that counted its own toasts from 1 would not
        // send 41 by chance.
        QCOMPARE(idOfA, qint64(FakeNotificationServer::firstId));
        QVERIFY(idOfB != idOfA);
        QCOMPARE(notifies[2][QStringLiteral("replaces_id")].toInteger(), idOfA);

        hl::test::waitFor(notifier.remove(QStringLiteral("a"), QStringLiteral("default_group")));
        QVERIFY(waitForCalls(QStringLiteral("CloseNotification"), 1));
        QCOMPARE(calls(QStringLiteral("CloseNotification"))[0][QStringLiteral("id")].toInteger(), idOfA);

        // Gone now, and never shown under another group or tag: nothing to close.
        hl::test::waitFor(notifier.remove(QStringLiteral("a"), QStringLiteral("default_group")));
        hl::test::waitFor(notifier.remove(QStringLiteral("b"), QStringLiteral("another_group")));
        hl::test::waitFor(notifier.remove(QStringLiteral("never"), QStringLiteral("default_group")));
        // This removal does close something and is sent last. Had one of the three before it made
        // a call, that call would have been printed earlier, and the count below would be more
        // than two.
        hl::test::waitFor(notifier.remove(QStringLiteral("b"), QStringLiteral("default_group")));
        QVERIFY(waitForCalls(QStringLiteral("CloseNotification"), 2));
        QCOMPARE(calls(QStringLiteral("CloseNotification")).size(), 2);
        QCOMPARE(calls(QStringLiteral("CloseNotification"))[1][QStringLiteral("id")].toInteger(), idOfB);
    }

    // A toast without a tag could not be replaced or removed later. Both an empty tag and one made
    // of spaces have to throw.
    void blankTagIsRefusedBeforeAnyCall()
    {
        QVERIFY(startFake({QStringLiteral("body")}));
        hl::FreedesktopNotifier notifier;
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(notifier.show(toast(QString(), QStringLiteral("x")))));
        QVERIFY_THROWS_EXCEPTION(
            hl::AppException,
            hl::test::waitFor(notifier.remove(QStringLiteral(" "), QStringLiteral("default_group"))));
        // A valid toast follows the refused ones. Once it has arrived, an earlier call would be in
        // the list too, so a count of one shows that nothing was sent for them.
        hl::test::waitFor(notifier.show(toast(QStringLiteral("after"), QStringLiteral("x"))));
        QVERIFY(waitForCalls(QStringLiteral("Notify"), 1));
        QCOMPARE(calls(QStringLiteral("Notify")).size(), 1);
        const QJsonObject hints = calls(QStringLiteral("Notify"))[0][QStringLiteral("hints")].toObject();
        QCOMPARE(hints[QStringLiteral("x-hearthloom-tag")].toString(), QStringLiteral("after"));
    }

    void withoutServiceTheFallbackShowsIt_data()
    {
        QTest::addColumn<bool>("onSessionBus");
        QTest::addRow("bus, but nobody owns the name") << true;
        QTest::addRow("no bus at all") << false;
    }

    void withoutServiceTheFallbackShowsIt()
    {
        QFETCH(bool, onSessionBus);
        // Covers a working bus without the service and a connection that never opened, since the
        // socket path does not exist. The notifier has to turn to its fallback in both.
        const QDBusConnection bus =
            onSessionBus ? QDBusConnection::sessionBus()
                         : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                         QStringLiteral("hearthloom-no-bus"));
        auto fallback = std::make_unique<RecordingDesktopNotifier>();
        // The notifier takes ownership of the fallback, so this plain pointer is kept for reading
        // its record and is valid only while the notifier lives.
        RecordingDesktopNotifier *tray = fallback.get();
        hl::FreedesktopNotifier notifier(std::move(fallback), bus);

        hl::test::waitFor(
            notifier.show(toast(QStringLiteral("t"), QStringLiteral("제목"), QStringLiteral("본문"))));
        QCOMPARE(tray->shown.size(), 1);
        QCOMPARE(tray->shown.first().title, QStringLiteral("제목"));
        QCOMPARE(tray->shown.first().body, QStringLiteral("본문"));

        // With neither a service nor a fallback the toast cannot be shown, and the caller has to
        // learn that from an exception.
        hl::FreedesktopNotifier alone(nullptr, bus);
        QVERIFY_THROWS_EXCEPTION(
            hl::AppException, hl::test::waitFor(alone.show(toast(QStringLiteral("t"), QStringLiteral("x")))));
    }

private:
    // Starts the fake and waits until it owns the service name. Returns false if the ready line
    // does not come in time, so callers have to check the result before they show anything.
    bool startFake(const QStringList &capabilities)
    {
        m_fake = std::make_unique<QProcess>();
        // Standard output carries the call records, so errors go straight to the test's own error
        // output, where a failure to claim the name can be read.
        m_fake->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(m_fake.get(), &QProcess::readyReadStandardOutput, this, [this] {
            // One signal can bring several lines or part of one. Only complete lines are parsed;
            // the rest stays buffered until the next signal.
            while (m_fake->canReadLine())
                m_lines.append(QJsonDocument::fromJson(m_fake->readLine()).object());
        });
        m_fake->start(QCoreApplication::applicationFilePath(),
                      QStringList{QStringLiteral("--serve"), QStringLiteral("fake-notifications")} +
                          capabilities);
        // The ready line stays in m_lines as the first entry. It has no "method" field, so calls()
        // passes over it.
        return hl::test::waitUntil(
            [this] { return !m_lines.isEmpty() && m_lines.first()[QStringLiteral("ready")].toBool(); },
            10000);
    }

    void stopFake()
    {
        if (m_fake) {
            m_fake->kill();
            // Waits for the process to end, so that the next fake does not compete with this one
            // for the name.
            m_fake->waitForFinished();
            m_fake.reset();
        }
        // Cleared last, because output can still arrive while the process is ending. A ready line
        // left here would make the next startFake() return before its own process is up.
        m_lines.clear();
    }

    // Returns the calls of one method in the order the fake printed them, which the tests rely on
    // when they index the result.
    QList<QJsonObject> calls(const QString &method) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &line : m_lines) {
            if (line[QStringLiteral("method")].toString() == method)
                found.append(line);
        }
        return found;
    }

    // Succeeds at count or more, so a test that needs an exact number compares the size
    // afterwards.
    bool waitForCalls(const QString &method, qsizetype count)
    {
        return hl::test::waitUntil([&] { return calls(method).size() >= count; }, 10000);
    }

    std::unique_ptr<QProcess> m_fake;
    // Records of the current fake, one object a line. They are filled by the output handler while
    // the event loop runs, so a loop that reads them without waiting would see no change.
    QList<QJsonObject> m_lines;
};

HL_REGISTER_TEST(FreedesktopNotifierTest);
HL_USES_SESSION_BUS(FreedesktopNotifierTest);
#include "tst_freedesktop_notifier.moc"
