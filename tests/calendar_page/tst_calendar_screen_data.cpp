/*
 * Checks that the calendar page and the stored appointments stay in step in both directions. Rows
 * written through a repository, outside the page, must turn up in its entries model as row
 * changes; a move requested on the page must reach the stored row and its reminder. The last test
 * stores a row with an unreadable colour and expects the status text to explain the failure. The
 * results arrive asynchronously, so each test polls the model or the status text before it makes
 * its exact comparisons.
 */
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_screen.h"
#include "notify/notification_service.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using hl::AppointmentModel;
using hl::CalendarScreen;
using hl::test::SignedInUser;

namespace {

// With hoursFromNow at 2, the row starts 7200 seconds after its creation time and ends 3600
// seconds after that.
AppointmentModel screenRowOf(const QString &creator, const QString &title, int hoursFromNow)
{
    AppointmentModel row;
    row.creatorId = creator;
    row.partnerId = {creator};
    row.title = title;
    row.color = QColor(0x33, 0x66, 0x99);
    row.createdAt = QDateTime::currentDateTime();
    row.startTime = row.createdAt.addSecs(hoursFromNow * 3600);
    row.endTime = row.startTime.addSecs(3600);
    return row;
}

} // namespace

class TestCalendarScreenData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { hl::test::LocalBackend::instance().reset(); }

    // Rows written elsewhere reach the views as inserted and changed rows of the model, never a reset.
    void followsTheStoredRowsByRow()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        // Separate from the page though it uses the same signed-in client, so its writes stand for
        // changes made elsewhere.
        hl::AppointmentRepository rows(alice.client());
        CalendarScreen screen(alice.providers());
        // Attached before a row is written, so it counts resets over the whole test. One that
        // happens while the page is being constructed is not counted.
        QSignalSpy resets(&screen.entriesModel(), &QAbstractItemModel::modelReset);

        const QString first = hl::test::waitFor(
            rows.insertAppointment(screenRowOf(alice.userId(), QStringLiteral("first"), 1)));
        // Waiting for each row by itself makes the second insert meet a model that already has
        // content, where a reset would hurt.
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 1, 10000);
        hl::test::waitFor(rows.insertAppointment(screenRowOf(alice.userId(), QStringLiteral("second"), 2)));
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 2, 10000);

        // Created after both rows have arrived, so a signal from their arrival is not taken for
        // the rename.
        QSignalSpy changed(&screen.entriesModel(), &QAbstractItemModel::dataChanged);
        hl::AppointmentEdit edit{.title = QStringLiteral("renamed"),
                                 .startTime = QDateTime::currentDateTime().addSecs(3600),
                                 .endTime = QDateTime::currentDateTime().addSecs(7200),
                                 .color = QColor(0x33, 0x66, 0x99),
                                 .partnerId = {alice.userId()}};
        // The row is addressed by the id its insert returned.
        hl::test::waitFor(rows.updateAppointment(first, edit));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 10000);
        // Means something only after the change has been seen; earlier, a count of zero would
        // prove nothing.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(screen.entriesModel().rowCount(), 2);
        QVERIFY(screen.statusText().isEmpty());
    }

    // A drag on the page writes the new times to that row, by id, and keeps one reminder for it.
    void dragMovesTheStoredRow()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        // Replaced before the page exists, so reminders armed by the move go to the recorder and
        // not to the real desktop.
        alice.providers()
            .read(hl::notificationServiceProvider)
            ->setNotifier(std::make_shared<hl::test::RecordingDesktopNotifier>());
        hl::AppointmentRepository rows(alice.client());
        CalendarScreen screen(alice.providers());
        const QString id = hl::test::waitFor(
            rows.insertAppointment(screenRowOf(alice.userId(), QStringLiteral("drag me"), 2)));
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 1, 10000);

        // A whole hour has no fraction of a second, so the exact comparisons below do not hinge on
        // how finely times are stored. It also lies in the future, where a reminder can still be
        // pending.
        const QDateTime start(QDate::currentDate().addDays(3), QTime(14, 0));
        // Emitting the page's signal stands in for the mouse drag, so the test covers what happens
        // after the drop and not the gesture.
        Q_EMIT screen.moveRequested(id, start, start.addSecs(3600), alice.userId());
        QTRY_COMPARE_WITH_TIMEOUT(
            screen.entriesModel()
                .data(screen.entriesModel().index(0, 0), hl::CalendarEntriesModel::StartRole)
                .toDateTime(),
            start, 10000);
        // The model showing the new time is not enough, so the row is fetched again through the
        // repository to see what was really stored.
        const std::optional<AppointmentModel> stored = hl::test::waitFor(rows.getAppointment(id));
        QVERIFY(stored);
        QCOMPARE(stored->startTime, start);
        QCOMPARE(stored->title, QStringLiteral("drag me"));
        // Exactly one: a reminder lost in the move and one added twice would both fail.
        QCOMPARE(alice.providers().read(hl::notificationServiceProvider)->pendingReminderCount(id), 1);
        QVERIFY(screen.statusText().isEmpty());
    }

    // A row the page cannot read ends the stream; the page says so instead of loading for ever.
    void showsWhyTheAppointmentsFailed()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        CalendarScreen screen(alice.providers());
        // AppointmentModel holds a QColor, so the bad value is put in after toJson and the row is
        // inserted through the plain client, without the repository's typed insert.
        QJsonObject row = screenRowOf(alice.userId(), QStringLiteral("odd colour"), 1).toJson();
        row.insert(QStringLiteral("color"), QStringLiteral("blue"));
        hl::test::waitFor(alice.client().from(QStringLiteral("appointments")).insert(row).execute());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.statusText().isEmpty(), 10000);
        // Compares the opening words, "could not load the appointments", so text that follows them
        // may vary.
        QVERIFY(screen.statusText().startsWith(QStringLiteral("일정을 불러오지 못했습니다")));
    }
};

HL_REGISTER_TEST(TestCalendarScreenData);
#include "tst_calendar_screen_data.moc"
