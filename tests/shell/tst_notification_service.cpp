/*
 * These tests drive the notification service through a recording notifier that stores toasts
 * instead of displaying them. Each test starts from cleared settings and a fresh service, calls
 * initialize so that the stored preference is read, then schedules or cancels reminders by tag and
 * looks at the pending count, the recorded toasts and the console lines. A reminder fires at the
 * start time minus the lead. Where a test must prove that nothing shows, it schedules a later
 * marker reminder and waits for that one, since absence alone gives nothing to wait for.
 */
#include "base/error/app_exception.h"
#include "notify/notification_service.h"
#include "notify/reminder_timer.h"
#include "support/async_wait.h"
#include "support/console_capture.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <limits>
#include <memory>

using namespace std::chrono_literals;
using hl::test::RecordingDesktopNotifier;

// Reminders are scheduled a little over a second ahead with a one-second lead, so they fire within a
// few hundred milliseconds; the assertions wait for outcomes, never for a time.
class NotificationServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The organization name selects the store that a default-constructed QSettings opens, so
        // both calls have to come before the first QSettings use in init().
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("hearthloom-shell-tests"));
    }

    void init()
    {
        // Settings are cleared before the service is built, so a preference left by an interrupted
        // run cannot decide this test.
        clearSettings();
        m_notifier = std::make_shared<RecordingDesktopNotifier>();
        m_service = std::make_unique<hl::NotificationService>(m_notifier);
    }

    void cleanup()
    {
        // The service goes first, so that none is alive while its preference is being removed.
        m_service.reset();
        clearSettings();
    }

    // An invalid QVariant in the first row means that nothing is stored, which sets a missing
    // preference apart from a stored false. A missing one has to read as enabled.
    void initializeReadsThePreference_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::addRow("absent") << QVariant() << true;
        QTest::addRow("true") << QVariant(true) << true;
        QTest::addRow("false") << QVariant(false) << false;
    }

    void initializeReadsThePreference()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("notificationsEnabled"), stored);

        hl::test::ConsoleCapture console;
        hl::test::waitFor(m_service->initialize({}));
        QCOMPARE(m_service->enabled(), expected);
        // The whole output is compared, so even a stored false must give this one line and nothing
        // else.
        QCOMPARE(console.lines(), QStringList{QStringLiteral("Desktop notifications initialized.")});
    }

    // A start 1200 ms ahead with a lead of 1 s leaves about 200 ms until the toast. The pending
    // count and the empty list are therefore read straight after scheduling, before the test goes
    // back to waiting.
    void showsTheToastAtStartMinusLead()
    {
        hl::test::waitFor(m_service->initialize({}));
        const QDateTime start = QDateTime::currentDateTime().addMSecs(1200);

        hl::test::ConsoleCapture console;
        hl::test::waitFor(m_service->scheduleAppointmentNotification(QStringLiteral("회의실 B\n자료 챙기기"),
                                                                     QStringLiteral("appointment-1"), start,
                                                                     QStringLiteral("주간 회의"), 1s));
        QCOMPARE(console.lines().size(), 2);
        QVERIFY(console.lines().at(0).startsWith(QStringLiteral("Scheduling notification for: ")));
        QVERIFY(console.lines().at(1).startsWith(QStringLiteral("Notification will appear at: ")));
        QCOMPARE(m_service->pendingReminderCount(QStringLiteral("appointment-1")), 1);
        QVERIFY(m_notifier->shown.isEmpty());

        // QTRY_COMPARE keeps the event loop running while it polls, which is what lets the
        // reminder's timer fire.
        QTRY_COMPARE(m_notifier->shown.size(), 1);
        const hl::DesktopNotification toast = m_notifier->shown.first();
        QCOMPARE(toast.title, QStringLiteral("주간 회의"));
        QCOMPARE(toast.body, QStringLiteral("회의실 B\n자료 챙기기"));
        QCOMPARE(toast.tag, QStringLiteral("appointment-1"));
        QCOMPARE(toast.group, QStringLiteral("default_group"));
        QCOMPARE(toast.payload, QString());
        // A reminder that has fired must leave the pending count, otherwise tags would appear busy
        // forever.
        QCOMPARE(m_service->pendingReminderCount(QStringLiteral("appointment-1")), 0);
    }

    // No lead is passed, so the default of 30 minutes applies: 09:30 minus 30 minutes is 09:00.
    // The date is fixed so that the printed text can be compared exactly, milliseconds included.
    void printsTheStartAndFireTimes()
    {
        hl::test::waitFor(m_service->initialize({}));
        const QDateTime start(QDate(2031, 3, 4), QTime(9, 30));

        hl::test::ConsoleCapture console;
        hl::test::waitFor(
            m_service->scheduleAppointmentNotification(QString(), QStringLiteral("t"), start, QString()));
        QCOMPARE(console.lines(),
                 (QStringList{QStringLiteral("Scheduling notification for: 2031-03-04 09:30:00.000"),
                              QStringLiteral("Notification will appear at: 2031-03-04 09:00:00.000")}));
    }

    // Both rows put the fire time in the past: 10 minutes ahead minus 30 minutes is 20 minutes
    // ago, and 5 seconds ago with no lead stays 5 seconds ago. The first row matters most, because
    // the appointment itself is still to come.
    void dropsReminderWhoseTimeHasPassed_data()
    {
        QTest::addColumn<qint64>("startInMs");
        QTest::addColumn<qint64>("leadMs");
        // The default lead is 30 minutes: a start 10 minutes ahead has passed its reminder time.
        QTest::addRow("start 10 min ahead, default lead") << qint64(10 * 60 * 1000) << qint64(1800 * 1000);
        QTest::addRow("start in the past, no lead") << qint64(-5000) << qint64(0);
    }

    void dropsReminderWhoseTimeHasPassed()
    {
        QFETCH(qint64, startInMs);
        QFETCH(qint64, leadMs);
        hl::test::waitFor(m_service->initialize({}));
        hl::test::waitFor(m_service->scheduleAppointmentNotification(
            QStringLiteral("b"), QStringLiteral("late"), QDateTime::currentDateTime().addMSecs(startInMs),
            QStringLiteral("t"), std::chrono::milliseconds(leadMs)));
        // The count shows that nothing was queued; the marker that follows shows that no toast was
        // sent out late either.
        QCOMPARE(m_service->pendingReminderCount(QStringLiteral("late")), 0);
        waitForAnotherReminder();
        QVERIFY(m_notifier->shown.isEmpty());
    }

    void disabledPreferenceSchedulesNothing()
    {
        // The preference must be written before initialize, which is when the service reads it.
        QSettings().setValue(QStringLiteral("notificationsEnabled"), false);
        hl::test::waitFor(m_service->initialize({}));

        // Capturing starts after initialize, so its own line is not counted and the expected
        // output is empty, without even the scheduling lines.
        hl::test::ConsoleCapture console;
        scheduleSoon(QStringLiteral("off"));
        QCOMPARE(m_service->pendingReminderCount(QStringLiteral("off")), 0);
        QCOMPARE(console.lines(), QStringList());
    }

    void disablingBeforeTheTimerFiresShowsNothing()
    {
        hl::test::waitFor(m_service->initialize({}));
        scheduleSoon(QStringLiteral("switched-off"));
        // Writing the setting is followed by a second initialize, which makes the running service
        // read it again while the reminder is still pending.
        QSettings().setValue(QStringLiteral("notificationsEnabled"), false);
        hl::test::waitFor(m_service->initialize({}));

        // The test accepts either way of reaching zero, whether the reminder is dropped at once or
        // runs out silently; what counts is that no toast was recorded.
        QTRY_COMPARE(m_service->pendingReminderCount(QStringLiteral("switched-off")), 0);
        QVERIFY(m_notifier->shown.isEmpty());
    }

    void cancelDropsTheTagsRemindersAndRemovesItsToast()
    {
        hl::test::waitFor(m_service->initialize({}));
        scheduleSoon(QStringLiteral("a"));
        scheduleSoon(QStringLiteral("a"));
        scheduleSoon(QStringLiteral("b"));
        QCOMPARE(m_service->pendingReminderCount(QStringLiteral("a")), 2);

        // One cancel clears both reminders under the tag, yet the notifier gets a single removal
        // for the tag and group, even though no toast has been shown yet.
        hl::test::waitFor(m_service->cancelNotification(QStringLiteral("a")));
        QCOMPARE(m_service->pendingReminderCount(QStringLiteral("a")), 0);
        QCOMPARE(m_notifier->removed, (QList<std::pair<QString, QString>>{
                                          {QStringLiteral("a"), QStringLiteral("default_group")}}));

        // The reminder for "b" was scheduled last, so a surviving "a" would have been due before
        // it and would be the first toast here.
        QTRY_COMPARE(m_notifier->shown.size(), 1);
        QCOMPARE(m_notifier->shown.first().tag, QStringLiteral("b"));
    }

    void cancelThenScheduleShowsOnlyTheNewReminder()
    {
        hl::test::waitFor(m_service->initialize({}));
        scheduleSoon(QStringLiteral("appt"), QStringLiteral("old"));
        hl::test::waitFor(m_service->cancelNotification(QStringLiteral("appt")));
        scheduleSoon(QStringLiteral("appt"), QStringLiteral("new"));

        QTRY_COMPARE(m_notifier->shown.size(), 1);
        // The marker comes due after both reminders and takes itself off the list again, so a
        // count of still 1 proves that the old one never showed.
        waitForAnotherReminder();
        QCOMPARE(m_notifier->shown.size(), 1);
        QCOMPARE(m_notifier->shown.first().title, QStringLiteral("new"));
    }

    void twoSchedulesUnderOneTagBothShow()
    {
        hl::test::waitFor(m_service->initialize({}));
        scheduleSoon(QStringLiteral("same"), QStringLiteral("first"));
        scheduleSoon(QStringLiteral("same"), QStringLiteral("second"));

        QTRY_COMPARE(m_notifier->shown.size(), 2);
        QStringList titles{m_notifier->shown[0].title, m_notifier->shown[1].title};
        // The two reminders fall due almost together, so their order is left open and the titles
        // are sorted before comparing.
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    void cancelWithABlankTagFails_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addRow("empty") << QString();
        QTest::addRow("blanks") << QStringLiteral("  \t");
    }

    // Blank means empty or only whitespace. The exception comes out through waitFor, and the
    // notifier must not have been asked to remove anything.
    void cancelWithABlankTagFails()
    {
        QFETCH(QString, tag);
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(m_service->cancelNotification(tag)));
        QVERIFY(m_notifier->removed.isEmpty());
    }

    void aToastThatFailsIsOnlyPrinted()
    {
        QString reported;
        hl::test::waitFor(m_service->initialize([&reported](const QString &message) { reported = message; }));
        // The failure is switched on after initialize, so it concerns only the toast. It must end
        // up on the console, still use up the reminder, and never reach the error callback.
        m_notifier->failToShow = true;

        hl::test::ConsoleCapture console;
        scheduleSoon(QStringLiteral("fails"));
        QTRY_COMPARE(m_service->pendingReminderCount(QStringLiteral("fails")), 0);
        QTRY_VERIFY(
            console.lines().contains(QStringLiteral("NotificationService Error: no desktop to show it on")));
        QCOMPARE(reported, QString());
    }

    void unreadablePreferencesAreReportedToTheLatestCallback()
    {
        QStringList first;
        QStringList second;
        hl::test::waitFor(m_service->initialize([&first](const QString &message) { first << message; }));
        QVERIFY(first.isEmpty());

        // A folder where the settings file belongs cannot be read as one.
        const QString settingsFile = QSettings().fileName();
        // The parent folder must exist and no file may hold the path, or mkdir would fail and the
        // settings would stay readable.
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
        QFile::remove(settingsFile);
        QVERIFY(QDir().mkdir(settingsFile));

        hl::test::ConsoleCapture console;
        hl::test::waitFor(m_service->initialize([&second](const QString &message) { second << message; }));
        QCOMPARE(first, QStringList());
        QCOMPARE(second.size(), 1);
        QVERIFY2(second.first().startsWith(QStringLiteral("설정을 불러오는데 실패했습니다: ")),
                 qPrintable(second.first()));
        // The order matters: the read error comes first, and initialization still completes, with
        // notifications left on as they are for a missing preference.
        QCOMPARE(console.lines(), (QStringList{QStringLiteral("NotificationService Error: ") + second.first(),
                                               QStringLiteral("Desktop notifications initialized.")}));
        QVERIFY(m_service->enabled());
    }

    void reminderTimerChainsPastTheLongestQTimer()
    {
        // Longer than QTimer's int milliseconds: started as one QTimer, it would fire at once or never.
        const auto delay = std::chrono::milliseconds(qint64(std::numeric_limits<int>::max()) * 2);
        // With a 32-bit int the delay is 2 × 2147483647 = 4294967294 ms, nearly 50 days. The
        // remaining time must cover the whole rest of the delay, not just the QTimer stretch now
        // running.
        hl::ReminderTimer timer(delay);
        bool fired = false;
        connect(&timer, &hl::ReminderTimer::fired, this, [&fired] { fired = true; });
        QCoreApplication::processEvents();
        QVERIFY(timer.isActive());
        QVERIFY(timer.remainingTime() > std::chrono::milliseconds(std::numeric_limits<int>::max()));
        QVERIFY(!fired);
    }

    void scheduleFarAheadStaysPending()
    {
        hl::test::waitFor(m_service->initialize({}));
        hl::test::waitFor(m_service->scheduleAppointmentNotification(
            QStringLiteral("b"), QStringLiteral("far"), QDateTime::currentDateTime().addDays(60),
            QStringLiteral("t")));
        // Sixty days minus the default 30 minutes is 5182200000 ms, beyond a 32-bit int, so this
        // takes the long-delay case through the service itself.
        QCOMPARE(m_service->pendingReminderCount(QStringLiteral("far")), 1);
        waitForAnotherReminder();
        QVERIFY(m_notifier->shown.isEmpty());
    }

private:
    void scheduleSoon(const QString &tag, const QString &title = QStringLiteral("title"))
    {
        // The toast is due 1200 − 1000 = 200 ms from now, which leaves callers time to cancel or
        // disable it first.
        hl::test::waitFor(m_service->scheduleAppointmentNotification(
            QStringLiteral("body"), tag, QDateTime::currentDateTime().addMSecs(1200), title, 1s));
    }

    // Schedules a marker reminder behind everything already pending and waits until it shows, so that
    // anything that was going to show has shown by then.
    void waitForAnotherReminder()
    {
        const qsizetype before = m_notifier->shown.size();
        // Due in 1400 − 1000 = 400 ms, the marker falls behind anything scheduleSoon queued
        // earlier with its 200 ms. It needs notifications to be enabled, or it would never show.
        hl::test::waitFor(m_service->scheduleAppointmentNotification(
            QString(), QStringLiteral("marker"), QDateTime::currentDateTime().addMSecs(1400), QString(), 1s));
        QTRY_COMPARE(m_notifier->shown.size(), before + 1);
        QCOMPARE(m_notifier->shown.constLast().tag, QStringLiteral("marker"));
        // Taking the marker off again lets callers compare the list as if it had never been there.
        m_notifier->shown.removeLast();
    }

    void clearSettings()
    {
        const QString file = QSettings().fileName();
        // One test leaves a folder at the settings path; it has to go before QSettings can use
        // that path as a file again.
        if (QFileInfo(file).isDir())
            QDir(file).removeRecursively();
        QSettings().clear();
    }

    // Ownership is shared with the service, so the test can still read what was recorded whatever
    // the service does with its own reference.
    std::shared_ptr<RecordingDesktopNotifier> m_notifier;
    std::unique_ptr<hl::NotificationService> m_service;
};

HL_REGISTER_TEST(NotificationServiceTest);
#include "tst_notification_service.moc"
