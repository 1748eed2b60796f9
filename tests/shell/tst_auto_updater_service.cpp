/*
 * Runs the updater service against a local feed server and checks its console lines, its signal
 * and the number of requests it makes. Most tests wait for initialize(), whose future ends only
 * after the first check, and then look at the results or start another check. Console capture
 * begins just before the step under test, so earlier output does not count. Short delays and
 * limits from options() keep the runs quick, even when the feed never answers.
 */
#include "appcast_feed_server.h"
#include "features/shell/services/auto_updater_service.h"
#include "support/async_wait.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Builds a feed with one release, using the version in the title, the download address and the
// version attribute. The cases that need broken XML cut characters off its end.
QByteArray appcast(const QByteArray &version)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"urn:test:appcast\"><channel><title>Releases</title>\n"
           "<item><title>Version " +
           version +
           "</title>\n"
           "<description>Faster notes</description>\n"
           "<enclosure url=\"https://example.org/download/app-" +
           version + ".tar.gz\" sparkle:version=\"" + version +
           "\" type=\"application/octet-stream\"/>\n"
           "</item></channel></rss>\n";
}

// The lines initialize() prints before its first check. The interval is the service's default of
// 86400 seconds, a full day, because options() leaves it unset; a test that changes the interval
// cannot use this list.
QStringList setUpLines(const QUrl &feedUrl)
{
    return {QStringLiteral("🚀 Initializing auto updater..."),
            QStringLiteral("📡 Feed URL: ") + feedUrl.toString(),
            QStringLiteral("✅ Feed URL set successfully"),
            QStringLiteral("⏰ Check interval set: 86400 seconds"),
            QStringLiteral("✨ Auto updater initialized successfully"),
            QStringLiteral("🔍 Performing initial update check...")};
}

// The lines of a check that runs to its end. They are the same whether or not an update was found.
QStringList checkLines(const QUrl &feedUrl)
{
    return {QStringLiteral("🔍 Checking for updates at: ") + feedUrl.toString(),
            QStringLiteral("✅ Update check completed")};
}

// The error lines end with a native stack trace of many lines; only their beginnings are stable.
void verifyCheckFailed(const QStringList &lines, const QString &errorStart)
{
    // The size is checked first because the next lines index the list. A failing check here
    // returns from this helper only, so the calling test goes on to its next statement.
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'\n')));
    // An empty errorStart accepts any error text, for failures whose wording depends on the
    // network layer.
    QVERIFY2(lines[0].startsWith(QStringLiteral("❌ Error checking for updates: ") + errorStart),
             qPrintable(lines[0]));
    QVERIFY(lines[1].startsWith(QStringLiteral("Stack trace: ")));
    QVERIFY(!lines.contains(QStringLiteral("✅ Update check completed")));
}

} // namespace

Q_DECLARE_METATYPE(AppcastFeedServer::Mode)

class AutoUpdaterServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstCheckFindsANewerRelease()
    {
        AppcastFeedServer feed;
        feed.serve(appcast("0.2.0"));
        hl::AutoUpdaterService updater(options(feed.host(), "0.1.0"));
        // The spy is attached before initialize(), since the first check already emits the signal.
        QSignalSpy announced(&updater, &hl::AutoUpdaterService::updateAvailable);

        hl::test::ConsoleCapture console;
        hl::test::waitFor(updater.initialize());

        // The path starts with a slash, so it replaces any path of the host address and keeps its
        // scheme, host and port.
        const QUrl feedUrl =
            feed.host().resolved(QUrl(QStringLiteral("/orvendal-release/updates/appcast.xml")));
        QCOMPARE(updater.feedUrl(), feedUrl);
        // Comparing the complete list also fixes the order: set-up is reported as finished before
        // the first check starts.
        QCOMPARE(console.lines(), setUpLines(feedUrl) + checkLines(feedUrl));
        QVERIFY(updater.isInitialized());
        QCOMPARE(announced.size(), 1);
        const auto update = announced.first().first().value<hl::UpdateInfo>();
        QCOMPARE(update.version, QStringLiteral("0.2.0"));
        QCOMPARE(update.title, QStringLiteral("Version 0.2.0"));
        QCOMPARE(update.releaseNotes, QStringLiteral("Faster notes"));
        QCOMPARE(update.downloadUrl, QUrl(QStringLiteral("https://example.org/download/app-0.2.0.tar.gz")));
        QCOMPARE(updater.availableUpdate()->version, QStringLiteral("0.2.0"));
    }

    void checkOutcomes_data()
    {
        QTest::addColumn<AppcastFeedServer::Mode>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failureStart"); // empty: the check completes
        QTest::addColumn<bool>("announced");

        using Mode = AppcastFeedServer::Mode;
        QTest::addRow("newer") << Mode::Serve << appcast("1.0.1") << "" << true;
        // "1.0" equals the running 1.0.0, because missing parts count as zero.
        QTest::addRow("same version") << Mode::Serve << appcast("1.0") << "" << false;
        QTest::addRow("older") << Mode::Serve << appcast("0.9.9") << "" << false;
        // Cutting 40 characters removes the 24 of the closing tags and 16 more, so the text ends
        // inside the enclosure's type attribute.
        QTest::addRow("malformed XML")
            << Mode::Serve << appcast("2.0").chopped(40) << "The update feed is not well-formed XML" << false;
        QTest::addRow("error status") << Mode::Fail << QByteArray() << "HTTP 503" << false;
        // The empty failure text would mean success, so the test tells this case apart by its
        // mode.
        QTest::addRow("feed never answers") << Mode::Hang << QByteArray() << "" << false;
    }

    void checkOutcomes()
    {
        QFETCH(AppcastFeedServer::Mode, mode);
        QFETCH(QByteArray, body);
        QFETCH(QString, failureStart);
        QFETCH(bool, announced);
        const bool hangs = mode == AppcastFeedServer::Mode::Hang;

        AppcastFeedServer feed;
        feed.serve(body);
        feed.setMode(mode);
        hl::AutoUpdaterService updater(options(feed.host(), "1.0.0"));
        QSignalSpy announcements(&updater, &hl::AutoUpdaterService::updateAvailable);
        // The first check runs here, against the same feed and with the same outcome as the one
        // measured below.
        hl::test::waitFor(updater.initialize());
        // Drops what the first check announced. In the "newer" row one announcement is still
        // expected afterwards, so a later check has to announce the same release again.
        announcements.clear();

        hl::test::ConsoleCapture console;
        hl::test::waitFor(updater.checkForUpdates());
        QStringList lines = console.lines();
        // value() gives an empty string for an empty list, and the comparison then ends the test,
        // so removeFirst() always has a line to remove.
        QCOMPARE(lines.value(0),
                 QStringLiteral("🔍 Checking for updates at: ") + updater.feedUrl().toString());
        lines.removeFirst();
        if (failureStart.isEmpty() && !hangs)
            QCOMPARE(lines, QStringList{QStringLiteral("✅ Update check completed")});
        else
            verifyCheckFailed(lines, hangs ? QString() : failureStart);
        QCOMPARE(announcements.size(), announced ? 1 : 0);
    }

    void startUpGoesOnWhenTheFeedHangsOrIsGone_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::addRow("hangs: the time limit ends the check") << true;
        QTest::addRow("nothing listens") << false;
    }

    // A feed that fails must not keep the service from starting: set-up is reported in full, the
    // check fails and isInitialized() is still true.
    void startUpGoesOnWhenTheFeedHangsOrIsGone()
    {
        QFETCH(bool, hangs);
        AppcastFeedServer feed;
        feed.setMode(AppcastFeedServer::Mode::Hang);
        QUrl host = feed.host();
        if (!hangs) {
            // Listening lets the system choose a free port. The server closes at the end of this
            // block, which leaves an address where connections are refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            host.setPort(closed.serverPort());
        }
        hl::AutoUpdaterService updater(options(host, "1.0.0"));

        hl::test::ConsoleCapture console;
        hl::test::waitFor(updater.initialize());
        const QStringList lines = console.lines();
        QCOMPARE(lines.mid(0, 6), setUpLines(updater.feedUrl()));
        QCOMPARE(lines.value(6),
                 QStringLiteral("🔍 Checking for updates at: ") + updater.feedUrl().toString());
        verifyCheckFailed(lines.mid(7), QString());
        QVERIFY(updater.isInitialized());
        // The hanging feed has received the request it never answers. In the other row the port
        // was changed, so the feed server sees nothing.
        QCOMPARE(feed.requestCount(), hangs ? 1 : 0);
    }

    void secondInitializeDoesNothing()
    {
        AppcastFeedServer feed;
        feed.serve(appcast("1.0.0"));
        hl::AutoUpdaterService updater(options(feed.host(), "1.0.0"));
        hl::test::waitFor(updater.initialize());

        hl::test::ConsoleCapture console;
        hl::test::waitFor(updater.initialize());
        QCOMPARE(console.lines(), QStringList());
        // The one request comes from the first initialize(); the second neither prints nor
        // fetches.
        QCOMPARE(feed.requestCount(), 1);
    }

    void checkBeforeInitializeDoesNotLook()
    {
        AppcastFeedServer feed;
        // A much newer release is on offer, so a check that ran in spite of the missing set-up
        // would show up in the request count.
        feed.serve(appcast("9.0.0"));
        hl::AutoUpdaterService updater(options(feed.host(), "1.0.0"));

        hl::test::ConsoleCapture console;
        hl::test::waitFor(updater.checkForUpdates());
        QCOMPARE(console.lines(), QStringList{QStringLiteral("❌ Auto updater not initialized")});
        QCOMPARE(feed.requestCount(), 0);
    }

    void refusesAFeedThatIsNotSecure_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("error");
        // The feeds on loopback in the other tests are accepted, so the HTTPS rule applies to
        // other machines.
        QTest::addRow("plain http to another machine") << "http://updates.example.org"
                                                       << "The update feed must be fetched over HTTPS.";
        QTest::addRow("a local file") << "file:///tmp"
                                      << "The update feed host is not a valid address.";
    }

    void refusesAFeedThatIsNotSecure()
    {
        QFETCH(QString, host);
        QFETCH(QString, error);
        hl::AutoUpdaterService updater(options(QUrl(host), "1.0.0"));

        hl::test::ConsoleCapture console;
        hl::test::waitFor(updater.initialize());
        // Skips the two lines printed before the address is judged. The error has to be the last
        // line, with no success message after it.
        QCOMPARE(console.lines().mid(2),
                 QStringList{QStringLiteral("❌ Failed to initialize auto updater: ") + error});
        QVERIFY(!updater.isInitialized());

        // A refused address leaves the service uninitialized, so a later check stops at the same
        // message as one made before initialize().
        hl::test::ConsoleCapture later;
        hl::test::waitFor(updater.checkForUpdates());
        QCOMPARE(later.lines(), QStringList{QStringLiteral("❌ Auto updater not initialized")});
    }

    void withoutAHostNothingIsFetched()
    {
        hl::AutoUpdaterService updater(options(QUrl(), "1.0.0"));
        QSignalSpy announced(&updater, &hl::AutoUpdaterService::updateAvailable);

        hl::test::ConsoleCapture console;
        hl::test::waitFor(updater.initialize());
        // With no host the feed address is just a path. Set-up and check still report success, but
        // no release is announced.
        const QUrl feedUrl(QStringLiteral("/orvendal-release/updates/appcast.xml"));
        QCOMPARE(console.lines(), setUpLines(feedUrl) + checkLines(feedUrl));
        QVERIFY(updater.isInitialized());
        QCOMPARE(announced.size(), 0);
    }

    void periodicChecksKeepLooking()
    {
        AppcastFeedServer feed;
        feed.serve(appcast("1.0.0"));
        hl::AutoUpdaterOptions periodic = options(feed.host(), "1.0.0");
        periodic.checkInterval = 50ms;
        hl::AutoUpdaterService updater(periodic);
        hl::test::waitFor(updater.initialize());
        // The first request belongs to initialize(), so at least two more have to come from the
        // timer. At 50 ms apart they arrive well within the time this macro keeps trying.
        QTRY_VERIFY(feed.requestCount() >= 3);
    }

private:
    // Settings shared by the tests. The 300 ms limit is what ends a check on a hanging feed, so it
    // also sets how long those tests take; it has to leave a local answer enough time to arrive.
    static hl::AutoUpdaterOptions options(const QUrl &host, const char *currentVersion)
    {
        hl::AutoUpdaterOptions options;
        options.feedHost = host;
        options.currentVersion = QString::fromLatin1(currentVersion);
        options.firstCheckDelay = 10ms;
        options.checkTimeLimit = 300ms;
        return options;
    }
};

HL_REGISTER_TEST(AutoUpdaterServiceTest);
#include "tst_auto_updater_service.moc"
