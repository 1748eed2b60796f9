/*
 * Follows the calendar page's dialogs from opening to result: creating, deleting, a failed edit,
 * and closing the page under an open dialog. The tests emit the signals a pane would send, find
 * the dialog as a child of the screen once it appears, and work its real fields and buttons.
 * Outcomes are checked on both sides, in the page's entries model and in the row read back through
 * a repository. The dialogs open and finish asynchronously, so their appearance and results are
 * polled before being used.
 */
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/views/appointment_details_dialog.h"
#include "features/calendar/views/appointment_form_panel.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/calendar/views/new_appointment_dialog.h"
#include "features/calendar/views/time_slot_view.h"
#include "notify/notification_service.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using hl::AppointmentModel;
using hl::CalendarScreen;
using hl::test::SignedInUser;

namespace {

// The times are relative to the moment of the call, so two calls with the same hours give starts
// that differ by next to nothing.
AppointmentModel dialogRowOf(const QString &creator, const QString &title, int hoursFromNow)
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

// Alice signed in, her reminders recorded instead of shown.
void recordReminders(SignedInUser &user)
{
    // Belongs before the page is built. The service stays the one held by the user's providers, so
    // its pending reminders can still be counted there; its notifier is what changes.
    user.providers()
        .read(hl::notificationServiceProvider)
        ->setNotifier(std::make_shared<hl::test::RecordingDesktopNotifier>());
}

} // namespace

class TestCalendarScreenDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { hl::test::LocalBackend::instance().reset(); }

    // A double click on the user's empty time opens the new appointment there; its save stores the row
    // and arms the reminder chosen in the dialog.
    void aNewAppointmentFromEmptyTimeIsStored()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        recordReminders(alice);
        CalendarScreen screen(alice.providers());
        screen.setView(hl::CalendarViewKind::Week);
        const QDateTime start(QDate::currentDate().addDays(2), QTime(15, 0));

        // Emits the signal of the double click itself, so no pixel position for 15:00 has to be
        // worked out.
        Q_EMIT screen.timeSlotView().newEntryRequested(start, alice.userId());
        hl::NewAppointmentDialog *dialog = nullptr;
        // The assignment inside the condition is intended: each try looks again, and the pointer
        // is left set once the dialog exists. The extra parentheses keep the macro argument in one
        // piece.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = screen.findChild<hl::NewAppointmentDialog *>()), 10000);
        QCOMPARE(dialog->viewModel().startTime(), start);
        QTest::keyClicks(dialog->panel()->titleField(), QStringLiteral("dentist"));
        QTest::keyClicks(dialog->panel()->placeField(), QStringLiteral("by the station"));
        // The choice is found by its item data, 600 seconds, and not by its label or position.
        // findData gives -1 when there is no such item.
        const int tenMinutes = dialog->reminderBox()->findData(600);
        QVERIFY(tenMinutes >= 0);
        dialog->reminderBox()->setCurrentIndex(tenMinutes);
        // setCurrentIndex does not send activated, which Qt keeps for choices made by the user, so
        // the test sends it by hand.
        Q_EMIT dialog->reminderBox()->activated(tenMinutes);
        dialog->saveButton()->click();

        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 1, 10000);
        // The dialog does not hand out the new id, so it is read from the model, where the wait
        // above has left exactly one row.
        const QString id = screen.entriesModel()
                               .data(screen.entriesModel().index(0, 0), hl::CalendarEntriesModel::IdRole)
                               .toString();
        const std::optional<AppointmentModel> stored =
            hl::test::waitFor(hl::AppointmentRepository(alice.client()).getAppointment(id));
        QVERIFY(stored);
        QCOMPARE(stored->title, QStringLiteral("dentist"));
        QCOMPARE(stored->location, QStringLiteral("by the station"));
        QCOMPARE(stored->creatorId, alice.userId());
        QCOMPARE(stored->startTime, start);
        // The test sets no end time, so this checks the length a new appointment gets by itself:
        // 15:00 to 16:00.
        QCOMPARE(stored->endTime, start.addSecs(3600));
        QVERIFY(stored->partnerId.contains(alice.userId()));
        // Counted under the stored row's id, which did not exist yet when the reminder was chosen
        // in the dialog.
        QCOMPARE(alice.providers().read(hl::notificationServiceProvider)->pendingReminderCount(id), 1);
        // Polled, because the dialog may still be around for a moment after the row has appeared.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.findChild<hl::NewAppointmentDialog *>(), 10000);
    }

    // A click on an appointment shows its details; "삭제" there removes that row and no other.
    void deletingFromTheDetailsRemovesThatRow()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        recordReminders(alice);
        hl::AppointmentRepository rows(alice.client());
        CalendarScreen screen(alice.providers());
        // Both rows have the same title, person and length and almost the same start, so a delete
        // that went by anything but the id could hit the wrong one.
        const QString kept = hl::test::waitFor(
            rows.insertAppointment(dialogRowOf(alice.userId(), QStringLiteral("same title"), 1)));
        const QString doomed = hl::test::waitFor(
            rows.insertAppointment(dialogRowOf(alice.userId(), QStringLiteral("same title"), 1)));
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 2, 10000);

        Q_EMIT screen.currentPane().entryClicked(doomed);
        hl::AppointmentDetailsDialog *details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((details = screen.findChild<hl::AppointmentDetailsDialog *>()), 10000);
        // The button is looked up through a pointer, so it is checked before being pressed.
        QVERIFY(details->deleteButton());
        details->deleteButton()->click();

        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 1, 10000);
        // An empty optional means the row is gone. Fetching both rows shows that the right one was
        // deleted and that the other was left alone.
        QVERIFY(!hl::test::waitFor(rows.getAppointment(doomed)));
        QVERIFY(hl::test::waitFor(rows.getAppointment(kept)));
        // The count alone would not tell which row the page kept.
        QCOMPARE(screen.entriesModel()
                     .data(screen.entriesModel().index(0, 0), hl::CalendarEntriesModel::IdRole)
                     .toString(),
                 kept);
    }

    // An edit that cannot be written keeps the dialog open with the user's text and the reason, and no
    // success is announced.
    void aFailedEditKeepsTheTextAndSaysWhy()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        recordReminders(alice);
        hl::AppointmentRepository rows(alice.client());
        CalendarScreen screen(alice.providers());
        const QString id = hl::test::waitFor(
            rows.insertAppointment(dialogRowOf(alice.userId(), QStringLiteral("standup"), 2)));
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 1, 10000);

        Q_EMIT screen.currentPane().entryClicked(id);
        hl::AppointmentDetailsDialog *details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((details = screen.findChild<hl::AppointmentDetailsDialog *>()), 10000);
        QVERIFY(details->editButton());
        details->editButton()->click();
        hl::EditAppointmentDialog *edit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((edit = screen.findChild<hl::EditAppointmentDialog *>()), 10000);
        // The form has to start with the stored title, since the text typed later is added to it.
        QCOMPARE(edit->panel()->titleField()->text(), QStringLiteral("standup"));

        // Gone elsewhere while the user edits.
        hl::test::waitFor(rows.deleteAppointment(id));
        // The keys go in behind the existing text, giving "standup moved". The row was deleted
        // just before, so the save that follows has nothing left to update.
        QTest::keyClicks(edit->panel()->titleField(), QStringLiteral(" moved"));
        edit->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!edit->viewModel().errorText().isEmpty(), 10000);

        // Compares pointers: it must be the same dialog, not a new one opened in its place.
        QCOMPARE(screen.findChild<hl::EditAppointmentDialog *>(), edit);
        QCOMPARE(edit->panel()->titleField()->text(), QStringLiteral("standup moved"));
        QCOMPARE(edit->panel()->errorLabel()->text(), edit->viewModel().errorText());
        // The bar may not have been created at all, which is as good as a hidden one; a visible
        // bar would mean that a message was announced.
        const QWidget *bar = screen.window()->findChild<QWidget *>(QStringLiteral("messageBar"));
        QVERIFY(!bar || !bar->isVisible());
    }

    // The page going away while its dialog is open closes the dialog and leaves nothing behind.
    void closingThePageUnderItsDialogIsSafe()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        // On the heap, so that the test can destroy it while the dialog is open.
        auto *screen = new CalendarScreen(alice.providers());
        Q_EMIT screen->timeSlotView().newEntryRequested(QDateTime::currentDateTime().addDays(1),
                                                        alice.userId());
        // A QPointer turns null when its object is destroyed. A plain pointer would keep the old
        // address, and the check after the delete could not work.
        QPointer<hl::NewAppointmentDialog> dialog;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = screen->findChild<hl::NewAppointmentDialog *>()), 10000);
        delete screen;
        // Needs no wait: the dialog is a child of the screen, and Qt deletes children together
        // with their parent.
        QVERIFY(!dialog);
        // A later page still opens its own dialog: the first one's wait ended cleanly.
        CalendarScreen next(alice.providers());
        // Uses the same providers and the same kind of request, so anything the first page left
        // unfinished there would show as a dialog that does not open.
        Q_EMIT next.timeSlotView().newEntryRequested(QDateTime::currentDateTime().addDays(1), alice.userId());
        QTRY_VERIFY_WITH_TIMEOUT(next.findChild<hl::NewAppointmentDialog *>(), 10000);
    }
};

HL_REGISTER_TEST(TestCalendarScreenDialogs);
#include "tst_calendar_screen_dialogs.moc"
