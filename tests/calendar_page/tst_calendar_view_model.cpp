/*
 * Drives the calendar view model and the reminder service of signed-in test users against a local
 * backend. A SignedInUser supplies the providers a view model is built from; writes run as
 * coroutines that waitFor brings to their end, and the outcome is read through the appointment
 * list, the status text, the noticeRequested signal or plain SQL. Where a change has to travel
 * back into the view model, the tests poll instead of comparing at once. The last test lets one
 * user write through a repository while the other user's view model and reminders have to follow.
 */
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/view_models/calendar_view_model.h"
#include "notify/notification_service.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using hl::AppointmentItem;
using hl::CalendarViewModel;
using hl::test::SignedInUser;

namespace {

// Three days ahead at 10:00 local time keeps the start in the future whatever the hour of the run,
// so a lead time of a few minutes still ends ahead of now. The appointment lasts one hour and has
// userId as its only resource.
AppointmentItem itemFor(const QString &userId, const QString &subject)
{
    const QDateTime start(QDate::currentDate().addDays(3), QTime(10, 0));
    return {.subject = subject,
            .startTime = start,
            .endTime = start.addSecs(3600),
            .color = QColor(0x33, 0x66, 0x99),
            .resourceIds = {userId}};
}

// A list that has not loaded counts as zero rows here, so a test that must tell "not loaded" from
// "empty" checks has_value() first.
qsizetype shownRows(const CalendarViewModel &viewModel)
{
    return viewModel.appointments().value_or(QList<hl::AppointmentModel>()).size();
}

} // namespace

// The calendar page's state and writes, without a window: what is stored is told as done, what is
// refused keeps the rows as the database holds them and says why.
class CalendarViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init() before every test function and before every row of a data-driven one, so
    // rows stored by one case cannot change the counts of the next.
    void init() { hl::test::LocalBackend::instance().reset(); }

    void writesAreToldAndRefusalsLeaveTheStoredRows()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        // The notifier is replaced before the view model exists, so reminders armed by the writes
        // below go to the recorder.
        alice.providers()
            .read(hl::notificationServiceProvider)
            ->setNotifier(std::make_shared<hl::test::RecordingDesktopNotifier>());
        CalendarViewModel viewModel(alice.providers());
        // The user id and the list arrive asynchronously. Both have to be there before the first
        // write, or the row count below could be taken from a list that is still absent.
        QTRY_COMPARE(viewModel.userId(), alice.userId());
        QTRY_VERIFY(viewModel.appointments().has_value());
        // Attached after loading, so the spy holds only what the writes below emit.
        QSignalSpy notices(&viewModel, &CalendarViewModel::noticeRequested);

        hl::test::waitFor(viewModel.create(itemFor(alice.userId(), QStringLiteral("dentist")),
                                           std::chrono::seconds(600)));
        QTRY_COMPARE(shownRows(viewModel), 1);
        // A successful create emits no notice, unlike the edit and the delete further down.
        QVERIFY(notices.isEmpty());

        // A title the database refuses: the dialog's save throws and keeps its text.
        bool refused = false;
        // The exception leaves the coroutine through waitFor. Any type is accepted, since only the
        // fact that the save throws matters here.
        try {
            hl::test::waitFor(viewModel.create(itemFor(alice.userId(), QStringLiteral("  ")),
                                               std::chrono::seconds(600)));
        } catch (...) {
            refused = true;
        }
        QVERIFY(refused);

        // This copy is the baseline: its id addresses the later calls and its times are what the
        // refused move must leave in place.
        const hl::AppointmentModel row = viewModel.appointments()->first();
        // A drag that would end before it starts is refused: the status line says why.
        hl::test::waitFor(viewModel.move(*row.id, row.startTime, row.startTime.addSecs(-60)));
        // Unlike create(), move() does not throw here. The end lies 60 seconds before the start,
        // and the refusal is read from the status text: what failed, then the reason.
        QCOMPARE(viewModel.statusText(),
                 QStringLiteral("일정을 옮기지 못했습니다: 종료 시간은 시작 시간보다 빠를 수 없습니다."));
        QCOMPARE(viewModel.storedRow(*row.id)->endTime, row.endTime);

        // Starting from the stored row leaves the subject as the only difference.
        AppointmentItem renamed = AppointmentItem::fromModel(row);
        renamed.subject = QStringLiteral("dentist, moved");
        hl::test::waitFor(viewModel.edit(row, renamed));
        // takeFirst() also empties the spy, so the takeFirst() after the delete reads the delete's
        // notice and not this one.
        QCOMPARE(notices.takeFirst().first().value<hl::Notice>(),
                 hl::Notice::success(QStringLiteral("일정이 수정되었습니다.")));
        QTRY_COMPARE(viewModel.storedRow(*row.id)->title, QStringLiteral("dentist, moved"));

        // The row is read again because the copy in row still has the title from before the edit.
        hl::test::waitFor(viewModel.remove(*viewModel.storedRow(*row.id)));
        QCOMPARE(notices.takeFirst().first().value<hl::Notice>(),
                 hl::Notice::success(QStringLiteral("일정이 삭제되었습니다.")));
        QTRY_COMPARE(shownRows(viewModel), 0);
    }

    // A drag or a delete the backend refuses, or cannot take because it is gone, is told in the
    // calendar's words; what the backend answered is for the log, never on screen.
    void aFailedMoveOrDeleteIsToldInTheCalendarsWords_data()
    {
        // An empty refusedPrivilege stands for a stopped backend; otherwise it names the one
        // privilege to withdraw. The expected text is the prefix of the action followed by the
        // reason, so both actions share the two reasons.
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("refusedPrivilege");
        QTest::addColumn<QString>("told");
        const QString unreachable = QStringLiteral("서버에 연결할 수 없습니다. 잠시 후 다시 시도해주세요.");
        const QString refused = QStringLiteral("이 일정에 대한 권한이 없습니다.");
        QTest::newRow("move refused")
            << false << QStringLiteral("update") << QStringLiteral("일정을 옮기지 못했습니다: ") + refused;
        QTest::newRow("move, backend gone")
            << false << QString() << QStringLiteral("일정을 옮기지 못했습니다: ") + unreachable;
        QTest::newRow("delete refused")
            << true << QStringLiteral("delete") << QStringLiteral("일정 삭제에 실패했습니다: ") + refused;
        QTest::newRow("delete, backend gone")
            << true << QString() << QStringLiteral("일정 삭제에 실패했습니다: ") + unreachable;
    }

    void aFailedMoveOrDeleteIsToldInTheCalendarsWords()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, refusedPrivilege);
        QFETCH(QString, told);
        SignedInUser alice(QStringLiteral("alice@example.com"));
        alice.providers()
            .read(hl::notificationServiceProvider)
            ->setNotifier(std::make_shared<hl::test::RecordingDesktopNotifier>());
        CalendarViewModel viewModel(alice.providers());
        QTRY_VERIFY(viewModel.appointments().has_value());
        hl::test::waitFor(
            viewModel.create(itemFor(alice.userId(), QStringLiteral("dentist")), std::chrono::seconds(600)));
        QTRY_COMPARE(shownRows(viewModel), 1);
        const hl::AppointmentModel row = viewModel.appointments()->first();
        QSignalSpy notices(&viewModel, &CalendarViewModel::noticeRequested);

        // Both helpers sit in optionals so that exactly one takes effect, and only now that the
        // row is stored and loaded. If a check below returns early, their destructors still run.
        std::optional<hl::test::RefusedPrivilege> refusal;
        std::optional<hl::test::StoppedBackend> stopped;
        if (refusedPrivilege.isEmpty())
            stopped.emplace();
        else
            refusal.emplace(refusedPrivilege, QStringLiteral("public.appointments"));
        // The two actions report in different places: a delete through a failure notice, a move
        // through the status text.
        if (deleting) {
            hl::test::waitFor(viewModel.remove(row));
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.takeFirst().first().value<hl::Notice>(), hl::Notice::failure(told));
        } else {
            // Both ends shift by an hour, so the times stay valid and the backend is the only one
            // that can refuse.
            hl::test::waitFor(
                viewModel.move(*row.id, row.startTime.addSecs(3600), row.endTime.addSecs(3600)));
            QCOMPARE(viewModel.statusText(), told);
        }
        // Both are lifted before the SQL below, which needs a backend that answers. Resetting the
        // optional that was left empty does nothing.
        stopped.reset();
        refusal.reset();
        // The row stays where it was.
        QCOMPARE(hl::test::LocalBackend::instance().sqlValue(
                     QStringLiteral("select extract(epoch from start_time)::bigint from public.appointments "
                                    "where id = $1"),
                     {*row.id}),
                 QString::number(row.startTime.toSecsSinceEpoch()));
    }

    // A reminder bob armed by editing alice's appointment moves with it when alice moves it, keeping
    // its lead time, and goes when she deletes it, also while bob's calendar is closed.
    void aParticipantsReminderFollowsWhatOthersChange()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        const std::shared_ptr<hl::NotificationService> reminders =
            bob.providers().read(hl::notificationServiceProvider);
        reminders->setNotifier(std::make_shared<hl::test::RecordingDesktopNotifier>());
        // Alice writes through the repository alone, without a view model, so changes reach bob's
        // side only from the database.
        hl::AppointmentRepository aliceRows(alice.client());
        hl::AppointmentModel draft;
        draft.creatorId = alice.userId();
        draft.partnerId = {alice.userId(), bob.userId()};
        draft.title = QStringLiteral("review");
        draft.color = QColor(0x33, 0x66, 0x99);
        draft.createdAt = QDateTime::currentDateTime();
        draft.startTime = QDateTime(QDate::currentDate().addDays(3), QTime(10, 0));
        draft.endTime = draft.startTime.addSecs(3600);
        const QString id = hl::test::waitFor(aliceRows.insertAppointment(draft));

        // Held by pointer so that the page can be closed and opened again while the reminder
        // service lives on.
        auto page = std::make_unique<CalendarViewModel>(bob.providers());
        QTRY_VERIFY(page->storedRow(id));
        AppointmentItem edited = AppointmentItem::fromModel(*page->storedRow(id));
        edited.subject = QStringLiteral("review, with notes");
        hl::test::waitFor(page->edit(*page->storedRow(id), edited));
        QCOMPARE(reminders->pendingReminderCount(id), 1);
        // The edit was given no lead time, so the one it chose is remembered here and compared
        // later instead of being assumed.
        const std::chrono::milliseconds lead = reminders->waitingReminder(id)->lead;

        const QDateTime later = draft.startTime.addSecs(7200);
        hl::test::waitFor(aliceRows.moveAppointment(id, later, later.addSecs(3600)));
        // The fallback keeps the poll going while no reminder waits: an empty WaitingReminder
        // simply compares unequal, where dereferencing an empty optional would be undefined. The
        // start goes from 10:00 to 12:00.
        QTRY_COMPARE(reminders->waitingReminder(id).value_or(hl::WaitingReminder{}).startTime, later);
        // Still one: the reminder was replaced, not joined by a second.
        QCOMPARE(reminders->pendingReminderCount(id), 1);
        QCOMPARE(reminders->waitingReminder(id)->lead, lead);
        QCOMPARE(reminders->waitingReminder(id)->title, QStringLiteral("review, with notes"));

        page.reset();
        hl::test::waitFor(aliceRows.deleteAppointment(id));
        // With no page open the reminder outlives its appointment for now. It goes only once the
        // new page below has loaded.
        QCOMPARE(reminders->pendingReminderCount(id), 1);
        page = std::make_unique<CalendarViewModel>(bob.providers());
        QTRY_VERIFY(page->appointments().has_value());
        QTRY_COMPARE(reminders->pendingReminderCount(id), 0);
    }
};

HL_REGISTER_TEST(CalendarViewModelTest);
#include "tst_calendar_view_model.moc"
