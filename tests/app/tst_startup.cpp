/*
 * Starts the program with different arguments, settings and slow surroundings, and checks which
 * window opens, where it stands, what the console says and whether the program goes on or ends
 * with code 1. Inside the test a start goes through StartupHarness, which is given its .env, feed
 * or session store beforehand and hands back an exit code or nothing. The cases about a slow feed
 * or keyring use start() and look at the state while that wait is still open. Two cases run the
 * real program as a separate process instead.
 */
#include "app/conversation_app.h"
#include "app/hearthloom.h"
#include "app/window_controller.h"
#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/config/environment.h"
#include "base/secrets/secret_store.h"
#include "features/messages/views/conversation_screen.h"
#include "program_run.h"
#include "router/url_state_provider.h"
#include "startup_harness.h"
#include "support/console_capture.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroSignal>

namespace {

// Nothing listens there; no case below reaches the network.
const QString offlineEnv = QStringLiteral("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n");
const QString startupResetLink = QStringLiteral("app://com.orvendel/reset-password?code=5a6b7c");
// Stands in the tables for "no exit code": a start that goes on gives nullopt, which the cases
// turn into this value with value_or().
constexpr int keepsRunning = -1;

// A keyring that takes its time: reads wait until the test lets them through.
class Gate : public QObject
{
    Q_OBJECT
public:
    // The flag is set before the signal goes out, so a read that begins while the signal is being
    // handled finds the gate open. It stays open: later reads do not wait.
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// Only reads are held at the gate; writes and removals take effect at once. The gate is kept by
// reference and must outlive the store.
class HeldSecretStore : public hl::SecretStore
{
public:
    HeldSecretStore(Gate &gate, QHash<QString, QString> values) : m_gate(gate), m_values(std::move(values)) {}

    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        // The signal is not repeated for latecomers, so the flag is checked first; a read begun
        // after open() would otherwise wait forever.
        if (!m_gate.isOpen())
            co_await qCoro(&m_gate, &Gate::opened);
        // Looked up after the wait, so a value written or removed in the meantime counts.
        const auto found = m_values.constFind(name);
        co_return found == m_values.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    QCoro::Task<> write(QString name, QString value) override
    {
        m_values.insert(name, value);
        co_return;
    }
    QCoro::Task<> remove(QString name) override
    {
        m_values.remove(name);
        co_return;
    }

private:
    Gate &m_gate;
    QHash<QString, QString> m_values;
};

// A stored session good for an hour: tokens as the auth service gives them (only the expiry claim of
// the access token is read here).
QString storedSession()
{
    // The claims form the middle part of a JWT, which is base64url without padding. The expiry is
    // in seconds since the epoch, counted from now so that the session does not age with the test.
    const QByteArray claims =
        QJsonDocument(QJsonObject{{"exp", QDateTime::currentSecsSinceEpoch() + 3600}, {"sub", "u-1"}})
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QJsonObject session{
        {"access_token", QString::fromLatin1("eyJhbGciOiJIUzI1NiJ9." + claims + ".c2lnbmF0dXJl")},
        {"refresh_token", "refresh-1"},
        {"token_type", "bearer"},
        {"expires_in", 3600},
        {"user", QJsonObject{{"id", "u-1"}, {"email", "minji@example.com"}}},
    };
    return QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
}

// Tells a page with blank fields from no page at all: the first gives four texts, the second an
// empty list. The order is the one the rows of argumentsChooseTheRoad_data() use.
QStringList conversationShown(hl::Startup &startup)
{
    hl::ConversationApp *app = startup.conversationApp();
    auto *screen = app ? app->findChild<hl::ConversationScreen *>() : nullptr;
    if (!screen)
        return {};
    return {screen->userName(), screen->chatRoomId(), screen->currentUserId(), screen->partnerId()};
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void argumentsChooseTheRoad_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("pendingUrl");    // null: none
        QTest::addColumn<QString>("firstLocation"); // null: no main window
        QTest::addColumn<bool>("secondaryShown");
        QTest::addColumn<QStringList>("conversation");
        QTest::addColumn<QString>("consoleLine"); // a line that must be printed; null: none expected
        QTest::addColumn<QString>("barText");     // the conversation window's bar; null: none

        // A null text, not merely an empty one: the test asks isNull() to decide whether a pending
        // link or a console line is expected.
        const QString none;
        const QStringList noPage;
        QTest::newRow("no arguments")
            << QStringList() << keepsRunning << none << "/login" << false << noPage << none << none;
        QTest::newRow("reset link") << QStringList{"--url=" + startupResetLink} << keepsRunning
                                    << startupResetLink << "/reset-password" << false << noPage
                                    << "Set URL state (Windows): " + startupResetLink << none;
        // A link of another scheme is dropped without a word: nothing is pending, and the console
        // must not mention a URL state.
        QTest::newRow("link of another scheme")
            << QStringList{"--url=https://example.com/reset-password"} << keepsRunning << none << "/login"
            << false << noPage << none << none;
        QTest::newRow("empty link") << QStringList{"--url="} << keepsRunning << none << "/login" << false
                                    << noPage << none << none;
        // The first link becomes the pending one, but a link other than the reset one leaves the
        // window at the sign-in page.
        QTest::newRow("two links, the first counts")
            << QStringList{"--url=app://com.orvendel/welcome", "--url=" + startupResetLink} << keepsRunning
            << "app://com.orvendel/welcome"
            << "/login" << false << noPage << "Set URL state (Windows): app://com.orvendel/welcome" << none;
        // The choice of the first link comes before the check of its scheme, so the good second
        // link is not tried in its place.
        QTest::newRow("ignored first link still counts")
            << QStringList{"--url=https://example.com", "--url=" + startupResetLink} << keepsRunning << none
            << "/login" << false << noPage << none << none;
        // Bad launch arguments do not end the program: the window still opens, without a page, and
        // its bar tells the user what the console tells in detail.
        QTest::newRow("window without launch arguments")
            << QStringList{"multi_window", "7"} << keepsRunning << none << none << true << noPage
            << "Error initializing window: The launch arguments (argument 3) are missing."
            << hl::Startup::conversationNotOpenedText;
        // An empty third argument is present, so it is not the error of the row above; the page
        // opens with "Unknown" as the name and the other three fields blank.
        QTest::newRow("window with empty launch arguments")
            << QStringList{"multi_window", "7", ""} << keepsRunning << none << none << true
            << QStringList{"Unknown", "", "", ""} << none << none;
        QTest::newRow("window with a conversation")
            << QStringList{"multi_window", "7",
                           R"({"userName":"민지","chatRoomId":"room-1","currentUserId":"u-1","partnerId":"u-2"})"}
            << keepsRunning << none << none << true << QStringList{"민지", "room-1", "u-1", "u-2"} << none
            << none;
        QTest::newRow("window with a JSON array")
            << QStringList{"multi_window", "7", "[1,2]"} << keepsRunning << none << none << true << noPage
            << "Error initializing window: The launch arguments are not a JSON object."
            << hl::Startup::conversationNotOpenedText;
        // Here the text is a JSON object, and it is a field inside it that has the wrong type.
        // That is reported as an error of building the window, and the message bar stays without
        // text.
        QTest::newRow("window with a number as a name")
            << QStringList{"multi_window", "7", R"({"userName":5})"} << keepsRunning << none << none << true
            << noPage << "Error building the conversation window: The launch argument userName is not a text."
            << none;
        // Without a usable window id there is no window to show an error in, so these two rows end
        // with code 1 and have only the console line.
        QTest::newRow("window id not an integer")
            << QStringList{"multi_window", "seven", "{}"} << 1 << none << none << false << noPage
            << "Error initializing window: The window id is not an integer: seven" << none;
        QTest::newRow("window id missing")
            << QStringList{"multi_window"} << 1 << none << none << false << noPage
            << "Error initializing window: The window id (argument 2) is missing." << none;
    }

    void argumentsChooseTheRoad()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, pendingUrl);
        QFETCH(QString, firstLocation);
        QFETCH(bool, secondaryShown);
        QFETCH(QStringList, conversation);
        QFETCH(QString, consoleLine);
        QFETCH(QString, barText);
        StartupHarness harness;
        harness.writeEnv(offlineEnv);
        hl::test::ConsoleCapture console;

        const std::optional<int> ended = harness.run(arguments);

        QCOMPARE(ended.value_or(keepsRunning), exitCode);
        const std::optional<QString> pending = harness.providers().read(hl::urlStateProvider);
        QCOMPARE(pending.value_or(QString()), pendingUrl);
        // Qt compares a null text and an empty one as equal, so the comparison above would accept
        // a pending empty link where none is expected; this one tells them apart.
        QCOMPARE(pending.has_value(), !pendingUrl.isNull());
        QCOMPARE(harness.location(), firstLocation.isNull() ? QString() : firstLocation);
        if (hl::Hearthloom *window = harness.startup().mainWindow())
            QVERIFY(window->isVisible());
        hl::WindowController *secondary = harness.startup().secondaryWindow();
        // Also covers the rows that end with code 1: with no secondary window the left side is
        // false.
        QCOMPARE(secondary && secondary->window()->isVisible(), secondaryShown);
        if (secondary) {
            // The test screen is smaller than the usual place needs: the window keeps its size, whole
            // on the screen.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QCOMPARE(secondary->window()->geometry(), hl::ConversationApp::frameWithin(screen));
            QVERIFY(screen.contains(secondary->window()->geometry()));
            QCOMPARE(secondary->window()->size(), QSize(500, 600).boundedTo(screen.size()));
        }
        QCOMPARE(conversationShown(harness.startup()), conversation);
        const auto *bar = secondary
                              ? secondary->window()->findChild<hl::MessageBar *>(QStringLiteral("messageBar"))
                              : nullptr;
        // A bar without text passes as no bar, since null and empty compare equal.
        QCOMPARE(bar ? bar->text() : QString(), barText);
        const QStringList lines = console.lines();
        // Expected in every row, also in those that end with code 1: a bad window id does not keep
        // the session from being announced.
        QVERIFY2(lines.contains(QStringLiteral("Auth State Event: initialSession")),
                 qPrintable(lines.join('\n')));
        // A row without an expected line demands silence instead: no link taken and no window
        // error of either kind.
        if (!consoleLine.isNull())
            QVERIFY2(lines.contains(consoleLine), qPrintable(lines.join('\n')));
        else
            QVERIFY2(lines.filter(QStringLiteral("URL state")).isEmpty() &&
                         lines.filter(QStringLiteral("Error initializing")).isEmpty() &&
                         lines.filter(QStringLiteral("Error building")).isEmpty(),
                     qPrintable(lines.join('\n')));
    }

    // The conversation window opens at its usual place where the screen has room for it, and is
    // moved, or made smaller, to lie whole within a screen that has not.
    void theConversationWindowFitsItsScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("frame");
        // The usual place: the window reaches to 1700 across and 800 down, which fits, so nothing
        // is moved.
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QRect(1200, 200, 500, 600);
        // At x = 1200 the right edge would be at 1700, 100 past the screen, so the window moves
        // left to 1100.
        QTest::newRow("1600 wide") << QRect(0, 0, 1600, 860) << QRect(1100, 200, 500, 600);
        // The available area runs from y = 32 to 768. At y = 200 the window would end at 800, so
        // it moves up to 168, and left to 1366 - 500 = 866.
        QTest::newRow("1366 × 768 under a top panel") << QRect(0, 32, 1366, 736) << QRect(866, 168, 500, 600);
        // Moving is not enough for a height of 600 on 500, so the height shrinks to 500 and the
        // top goes to 0; the width fits and only moves, to 800 - 500 = 300.
        QTest::newRow("smaller than the window") << QRect(0, 0, 800, 500) << QRect(300, 0, 500, 500);
        // The usual place is in desktop coordinates, not relative to the screen: x = 1200 lies
        // left of this one, so the window is pushed right to its edge at 1920.
        QTest::newRow("right of a wider screen") << QRect(1920, 0, 1280, 1024) << QRect(1920, 200, 500, 600);
    }

    void theConversationWindowFitsItsScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, frame);
        QCOMPARE(hl::ConversationApp::frameWithin(available), frame);
        // Holds the rows to the rule as well: a wrongly worked out frame in the table fails here
        // even if the code agrees with it.
        QVERIFY(available.contains(frame));
    }

    void conversationWindowIsTitledAndScopedApart()
    {
        StartupHarness harness;
        harness.writeEnv(offlineEnv);
        // No exit code means the program goes on. The link stands after the launch arguments and
        // is picked up all the same, as the pending link below shows.
        QVERIFY(!harness.run({"multi_window", "3", "{}", "--url=" + startupResetLink}));
        QCOMPARE(harness.startup().secondaryWindow()->window()->windowTitle(),
                 QStringLiteral("Conversation Window"));
        hl::ConversationApp *app = harness.startup().conversationApp();
        // Its own scope starts with the pending link of the process-wide one.
        QVERIFY(&app->providers() != &harness.providers());
        QCOMPARE(app->providers().read(hl::urlStateProvider), startupResetLink);
        // The page reads from the window's scope, which reaches the process's one backend client.
        auto *screen = app->findChild<hl::ConversationScreen *>();
        QVERIFY(screen);
        QCOMPARE(&screen->providers(), &app->providers());
        // Compares pointers: the window's scope must hand out the very same client, not a second
        // one made with the same settings.
        QCOMPARE(app->providers().read(hl::backendClientProvider), harness.startup().client());
        QVERIFY(!harness.startup().mainWindow());
    }

    void settingsDecideWhetherToGoOn_data()
    {
        QTest::addColumn<QString>("env"); // null: no file
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("consoleLine");
        // A URL that is present but empty counts as set; only an absent entry ends the start, as
        // the two rows below show.
        QTest::newRow("empty URL passes") << "SUPABASE_URL=\nSUPABASE_ANON_KEY=anon\n"
                                          << keepsRunning << "Auth State Event: initialSession";
        QTest::newRow("no key") << "SUPABASE_URL=http://127.0.0.1:9\n"
                                << 1 << "Supabase URL or Anon Key is not set.";
        QTest::newRow("no URL") << "SUPABASE_ANON_KEY=anon\n" << 1 << "Supabase URL or Anon Key is not set.";
        QTest::newRow("no file") << QString() << 1 << "Could not load .env: ";
    }

    void settingsDecideWhetherToGoOn()
    {
        QFETCH(QString, env);
        QFETCH(int, exitCode);
        QFETCH(QString, consoleLine);
        StartupHarness harness;
        // The extra entry is added to each file that is written, so that the last check can see
        // the file's values in the environment even when the start ends with code 1.
        if (!env.isNull())
            harness.writeEnv(env + "GOOGLE_CLIENT_ID=calendar-client\n");
        hl::test::ConsoleCapture console;

        QCOMPARE(harness.run({}).value_or(keepsRunning), exitCode);

        const QStringList lines = console.lines();
        // Searches for a part of a line, since the row for the absent file gives only the
        // beginning of its message.
        QVERIFY2(!lines.filter(consoleLine).isEmpty(), qPrintable(lines.join('\n')));
        // The client exists exactly when the program goes on; a start ended by its settings must
        // not have made one.
        QCOMPARE(harness.startup().client() != nullptr, exitCode == keepsRunning);
        if (!env.isNull())
            QCOMPARE(hl::environment().value(QStringLiteral("GOOGLE_CLIENT_ID")),
                     QStringLiteral("calendar-client"));
    }

    void programEndsWithCodeOneWithoutItsSettings_data()
    {
        QTest::addColumn<QString>("env"); // null: no file
        QTest::addColumn<QString>("output");
        QTest::newRow("no key") << "SUPABASE_URL=\n"
                                << "Supabase URL or Anon Key is not set.\n";
        QTest::newRow("no file") << QString() << "Could not load .env: ";
    }

    void programEndsWithCodeOneWithoutItsSettings()
    {
        QFETCH(QString, env);
        QFETCH(QString, output);
        // The program reads the file beside itself, so it runs from a folder of its own.
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("hearthloom"));
        // QFile::copy() takes the permissions along, so the copy can be executed.
        QVERIFY(QFile::copy(QStringLiteral(HL_APP_PATH), program));
        if (!env.isNull()) {
            // The file lives in this block only, so it is closed and its content written out
            // before the program starts and reads it.
            QFile file(folder.filePath(QStringLiteral(".env")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(env.toUtf8());
        }
        QProcess process;
        process.start(program, {});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        // The message must be the first thing on standard output; for the absent file only its
        // beginning is fixed. On failure the error output is shown, as it is more likely to
        // explain the run.
        QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).startsWith(output),
                 qPrintable(QString::fromUtf8(process.readAllStandardError())));
    }

    // The first update check goes to a feed that never answers: the window is up before it ends.
    void windowDoesNotWaitForTheUpdateCheck()
    {
        QTcpServer silentFeed;
        // Listening comes before the harness gets its feed address: the system picks a free port
        // here, and serverPort() is known only afterwards. Connections are accepted by the system
        // but no answer is ever written.
        QVERIFY(silentFeed.listen(QHostAddress::LocalHost));
        StartupHarness harness;
        harness.writeEnv(offlineEnv);
        harness.useUpdateFeed(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silentFeed.serverPort())));
        hl::test::ConsoleCapture console;

        QCOMPARE(harness.start({}), std::nullopt);

        QVERIFY(harness.startup().mainWindow()->isVisible());
        QCOMPARE(harness.location(), QStringLiteral("/login"));
        // Either ending counts, success or failure, so a check that fails quickly cannot pass for
        // one that is still under way.
        const auto checkEnded = [&console] {
            return !console.lines().filter(QStringLiteral("✅ Update check completed")).isEmpty() ||
                   !console.lines().filter(QStringLiteral("❌ Error checking for updates")).isEmpty();
        };
        QVERIFY2(!checkEnded(), qPrintable(console.lines().join('\n')));
        // Behind the window, the check is made all the same.
        QTRY_VERIFY_WITH_TIMEOUT(silentFeed.hasPendingConnections(), 10000);
    }

    // A keyring slow to hand back the stored session does not hold the window; the session, once
    // back, takes the user past the sign-in page as any later auth event would.
    void windowDoesNotWaitForTheStoredSession()
    {
        // Declared before the harness and so destroyed after it, because the stores made below
        // keep a reference to it.
        Gate keyring;
        StartupHarness harness;
        harness.writeEnv(offlineEnv);
        harness.useSessionStore([&keyring] {
            return std::make_unique<HeldSecretStore>(
                keyring, QHash<QString, QString>{{hl::backend::AuthClient::sessionKey, storedSession()}});
        });
        hl::test::ConsoleCapture console;

        QCOMPARE(harness.start({}), std::nullopt);

        QVERIFY(harness.startup().mainWindow()->isVisible());
        QCOMPARE(harness.location(), QStringLiteral("/login"));
        // The event is held back together with the read; if it were already there, the sign-in
        // page above would prove nothing about waiting.
        QVERIFY(!console.lines().contains(QStringLiteral("Auth State Event: initialSession")));

        keyring.open();
        // Polled, because the waiting read, the auth event and the change of page follow one
        // another through the event loop after the gate opens.
        QTRY_COMPARE(harness.location(), QStringLiteral("/command"));
        QVERIFY(console.lines().contains(QStringLiteral("Auth State Event: initialSession")));
        // Lets the start-up come to its end before the harness and the gate go out of scope.
        QTRY_VERIFY(harness.startup().isSettled());
    }

    // On a first start there is no preferences file yet, and an absent setting counts as enabled: that
    // is no failure to report.
    void firstStartReportsNoSettingsProblem()
    {
        ProgramHome home(offlineEnv);
        ProgramRun program(home, {});
        // Looking for lines that must be absent means something only once the program has come
        // this far, so the wait comes before the copy of its output is taken.
        QVERIFY2(program.waitForLine(QStringLiteral("Desktop notifications initialized.")),
                 qPrintable(program.lines().join('\n')));
        const QStringList lines = program.lines();
        QVERIFY2(lines.filter(QStringLiteral("설정을 불러오는데 실패했습니다")).isEmpty(),
                 qPrintable(lines.join('\n')));
        QVERIFY2(lines.filter(QStringLiteral("Notification Error")).isEmpty(), qPrintable(lines.join('\n')));
    }
};

HL_REGISTER_TEST(StartupTest);
#include "tst_startup.moc"
