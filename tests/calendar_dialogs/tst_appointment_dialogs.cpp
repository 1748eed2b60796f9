/*
 * Drives the new, edit, details and time picker dialogs through their widgets, with no backend.
 * Saving is a callback handed to the dialog; the tests supply one that records what it was given
 * or throws on request. A test typically opens a dialog, changes fields through the panel, presses
 * save, then waits for the dialog to close or for an error to appear before it looks at the
 * record. Two tests also check the rendered dialog by screenshot, one of them with a picture
 * served by a fake web site.
 */
#include "base/error/app_exception.h"
#include "features/calendar/view_models/appointment_form.h"
#include "features/calendar/views/appointment_details_dialog.h"
#include "features/calendar/views/appointment_form_panel.h"
#include "features/calendar/views/date_time_picker_dialog.h"
#include "features/calendar/views/new_appointment_dialog.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/solid_picture.h"
#include "ui/richtext/image_store.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <memory>
#include <optional>

using hl::AppointmentItem;
using hl::NewAppointmentDialog;

namespace {

// The first colour is what a new appointment gets by default. The last one differs by a single
// step of blue from the colour used in the edit test, f4 against f3, so swapping that colour for a
// similar palette entry would be noticed.
const QList<QColor> palette{QColor(0xf4, 0x43, 0x36), QColor(0x4c, 0xaf, 0x50), QColor(0x21, 0x96, 0xf4)};
const QDateTime twoPm(QDate(2026, 12, 18), QTime(14, 0));

// What the save callback was given. The test and the callback hold it through a shared pointer, so
// the test can set failure beforehand and read the rest afterwards.
struct SavedAppointment
{
    // Stays empty when the callback was not called or threw.
    std::optional<AppointmentItem> item;
    int leadSeconds = 0;
    // Counts attempts, failed ones included, which tells a form refused before saving (0) from a
    // write that failed (1).
    int calls = 0;
    std::optional<QString> failure;
};

// Builds the save callback for a dialog. An exception thrown in the coroutine is kept in the
// returned task and surfaces where the dialog's code awaits it, just as a failing write would.
hl::NewAppointmentViewModel::Save recording(std::shared_ptr<SavedAppointment> saved)
{
    return [saved](AppointmentItem item, int lead) -> QCoro::Task<void> {
        // Counted before the possible throw, so that a failing write is still seen as an attempt.
        ++saved->calls;
        if (saved->failure)
            throw hl::AppException(*saved->failure);
        saved->item = item;
        saved->leadSeconds = lead;
        co_return;
    };
}

hl::UserProfileModel person(const QString &id, const QString &name)
{
    hl::UserProfileModel user = hl::UserProfileModel::empty();
    user.id = id;
    user.userName = name;
    user.email = name + QStringLiteral("@example.com");
    return user;
}

// Opens the picker of `button` and picks `time` in it.
void pick(QWidget &dialog, QToolButton *button, const QDateTime &time)
{
    button->click();
    hl::DateTimePickerDialog *picker = nullptr;
    // The picker need not exist right after the click, so the search is repeated until it is
    // found. The extra parentheses make the assignment the value being tested.
    QTRY_VERIFY((picker = dialog.findChild<hl::DateTimePickerDialog *>()));
    picker->calendar()->setSelectedDate(time.date());
    picker->timeEdit()->setTime(time.time());
    picker->accept();
    // Waits until the picker is gone from the dialog. A second pick() would otherwise find the old
    // picker and set its time instead of the new one's.
    QTRY_VERIFY(!dialog.findChild<hl::DateTimePickerDialog *>());
}

// Selects the entry by its data rather than its label, so the tests do not depend on how people or
// times are worded.
void chooseData(QComboBox *box, const QVariant &data)
{
    const int index = box->findData(data);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // Setting the index from code does not emit activated(), which Qt reserves for a choice made
    // by the user, so it is emitted by hand.
    Q_EMIT box->activated(index);
}

} // namespace

// The new, edit and details dialogs of an appointment, driven as a user would.
class AppointmentDialogsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Follows the times through the form: a start of 14:00 gives an end of 15:00, moving the start
    // to 16:30 carries the end along to 17:30, and picking 18:00 as the end leaves the start
    // alone.
    void newAppointmentHandsTheTimesAndChoices()
    {
        auto saved = std::make_shared<SavedAppointment>();
        NewAppointmentDialog dialog(twoPm, palette, QStringLiteral("me"), recording(saved),
                                    {person(QStringLiteral("u2"), QStringLiteral("bora"))});
        dialog.show();
        hl::AppointmentFormPanel *panel = dialog.panel();
        QCOMPARE(panel->endText()->text(), QStringLiteral("2026-12-18 15:00"));

        pick(dialog, panel->startButton(), QDateTime(twoPm.date(), QTime(16, 30)));
        QCOMPARE(panel->endText()->text(), QStringLiteral("2026-12-18 17:30"));
        pick(dialog, panel->endButton(), QDateTime(twoPm.date(), QTime(18, 0)));
        QCOMPARE(panel->startText()->text(), QStringLiteral("2026-12-18 16:30"));
        chooseData(panel->coWorkerBox(), QStringLiteral("u2"));
        // The data of the reminder box is the lead in seconds; 300, or five minutes, must reach
        // the callback unchanged.
        chooseData(dialog.reminderBox(), 300);

        dialog.saveButton()->click();
        // The dialog closes by itself after a successful save, so its disappearance is the sign
        // that the record can be read.
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(saved->calls, 1);
        // No subject was passed or typed, so this is the dialog's default title.
        QCOMPARE(saved->item->subject, QStringLiteral("New Appointment"));
        QCOMPARE(saved->item->startTime, QDateTime(twoPm.date(), QTime(16, 30)));
        QCOMPARE(saved->item->endTime, QDateTime(twoPm.date(), QTime(18, 0)));
        // The user comes first, followed by the chosen co-worker.
        QCOMPARE(saved->item->resourceIds, QStringList({QStringLiteral("me"), QStringLiteral("u2")}));
        QCOMPARE(saved->item->color, palette.first());
        QCOMPARE(saved->leadSeconds, 300);
    }

    // The first two rows are refused by the form itself, hence 0 calls. The third passes its
    // checks, and the callback's own text must appear as the message.
    void refusedOrFailedSaveKeepsTheForm_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QString>("failure"); // empty: the write goes through
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("calls");
        QTest::newRow("emptied subject")
            << QString() << QTime(15, 0) << QString() << QStringLiteral("일정 제목을 입력해주세요.") << 0;
        // The dialog starts at 14:00, so an end of 13:00 lies an hour before the start.
        QTest::newRow("end before start")
            << QStringLiteral("Lunch") << QTime(13, 0) << QString()
            << QStringLiteral("종료 시간은 시작 시간보다 빠를 수 없습니다.") << 0;
        QTest::newRow("failed write")
            << QStringLiteral("Lunch") << QTime(15, 0) << QStringLiteral("network down")
            << QStringLiteral("network down") << 1;
    }

    void refusedOrFailedSaveKeepsTheForm()
    {
        QFETCH(QString, title);
        QFETCH(QTime, end);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(int, calls);
        auto saved = std::make_shared<SavedAppointment>();
        // Set for a non-empty text only: the callback throws whenever the optional has a value,
        // even an empty one.
        if (!failure.isEmpty())
            saved->failure = failure;
        // Starts with the subject "Draft", so that the row with an emptied subject really has
        // something to delete.
        NewAppointmentDialog dialog(twoPm, palette, QStringLiteral("me"), recording(saved), {},
                                    QStringLiteral("Draft"));
        dialog.show();
        QLineEdit *titleField = dialog.panel()->titleField();
        titleField->selectAll();
        QTest::keyClick(titleField, Qt::Key_Delete);
        // For an empty title this types nothing, and the field stays as the Delete key left it.
        QTest::keyClicks(titleField, title);
        pick(dialog, dialog.panel()->endButton(), QDateTime(twoPm.date(), end));

        dialog.saveButton()->click();
        QTRY_COMPARE(dialog.panel()->errorLabel()->text(), message);
        QVERIFY(dialog.isVisible());
        QCOMPARE(saved->calls, calls);
        QCOMPARE(titleField->text(), title);
        // The button must be usable again, so that the user can correct the form and retry.
        QVERIFY(dialog.saveButton()->isEnabled());
    }

    // Position 0 of the participants stays put, position 1 is the co-worker shown in the box, and
    // later ones are kept. With a, b, c, choosing d gives a, d, c. Choosing c drops b and lists c
    // once, giving a, c. With nobody listed, the user is put in front: me, b.
    void editKeepsColourAndEveryOtherParticipant_data()
    {
        QTest::addColumn<QStringList>("resources");
        QTest::addColumn<QString>("chosen"); // empty: "선택하지 않음"
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("untouched") << QStringList{"a", "b", "c"} << QStringLiteral("b")
                                   << QStringList{"a", "b", "c"};
        QTest::newRow("co-worker cleared")
            << QStringList{"a", "b", "c"} << QString() << QStringList{"a", "c"};
        QTest::newRow("co-worker replaced")
            << QStringList{"a", "b", "c"} << QStringLiteral("d") << QStringList{"a", "d", "c"};
        QTest::newRow("third made co-worker")
            << QStringList{"a", "b", "c"} << QStringLiteral("c") << QStringList{"a", "c"};
        QTest::newRow("alone, co-worker added")
            << QStringList{"a"} << QStringLiteral("b") << QStringList{"a", "b"};
        QTest::newRow("nobody, co-worker added")
            << QStringList{} << QStringLiteral("b") << QStringList{"me", "b"};
    }

    void editKeepsColourAndEveryOtherParticipant()
    {
        QFETCH(QStringList, resources);
        QFETCH(QString, chosen);
        QFETCH(QStringList, saved);
        const QColor imported(0x21, 0x96, 0xf3); // not in the palette
        const AppointmentItem item{.id = QStringLiteral("row"),
                                   .subject = QStringLiteral("Sync"),
                                   .startTime = twoPm,
                                   .endTime = twoPm.addSecs(7200),
                                   .color = imported,
                                   .location = std::nullopt,
                                   .notes = QStringLiteral("agenda"),
                                   .resourceIds = resources};
        // Declared before the dialog, whose callback refers to it, so it is destroyed after the
        // dialog.
        std::optional<AppointmentItem> handed;
        hl::EditAppointmentDialog dialog(item, palette, QStringLiteral("me"),
                                         [&handed](AppointmentItem edited) -> QCoro::Task<void> {
                                             handed = edited;
                                             co_return;
                                         },
                                         {person(QStringLiteral("b"), QStringLiteral("bora")),
                                          person(QStringLiteral("c"), QStringLiteral("chan")),
                                          person(QStringLiteral("d"), QStringLiteral("dami"))});
        dialog.show();
        // The box must offer the appointment's own colour as the current entry although the
        // palette lacks it; otherwise saving without touching the box would change the colour.
        QCOMPARE(dialog.panel()->colorBox()->currentData().value<QColor>(), imported);
        // value(1) gives an empty string when there are fewer than two participants. In the
        // "untouched" row the choice equals the current co-worker, so the box is left alone and
        // the save must carry over what it showed on opening.
        if (chosen != item.resourceIds.value(1))
            chooseData(dialog.panel()->coWorkerBox(), chosen.isEmpty() ? QVariant() : QVariant(chosen));

        dialog.saveButton()->click();
        QTRY_VERIFY(handed);
        QCOMPARE(handed->resourceIds, saved);
        QCOMPARE(handed->color, imported);
        QCOMPARE(handed->id, item.id);
        // Nothing but the co-worker was touched, so the two-hour length and the notes must come
        // through as they were.
        QCOMPARE(handed->endTime, item.endTime);
        QCOMPARE(handed->notes, item.notes);
    }

    // Participants may change an appointment; only its creator may delete it, so only the creator is
    // offered "삭제".
    void detailsOfferDeleteToTheCreatorOnly_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QStringList>("resources");
        QTest::addColumn<bool>("editOffered");
        QTest::addColumn<bool>("deleteOffered");
        // The viewer is "me" in every row. Delete goes with being the creator; edit goes with
        // being the creator or a participant, which is why "creator who left" still gets both.
        QTest::newRow("own") << QStringLiteral("me") << QStringList{"me"} << true << true;
        QTest::newRow("participant") << QStringLiteral("alice") << QStringList{"alice", "me"} << true
                                     << false;
        QTest::newRow("creator who left") << QStringLiteral("me") << QStringList{"alice"} << true << true;
        QTest::newRow("followed user's") << QStringLiteral("alice") << QStringList{"alice"} << false << false;
        QTest::newRow("nobody's") << QStringLiteral("alice") << QStringList{} << false << false;
    }

    void detailsOfferDeleteToTheCreatorOnly()
    {
        QFETCH(QString, creator);
        QFETCH(QStringList, resources);
        QFETCH(bool, editOffered);
        QFETCH(bool, deleteOffered);
        AppointmentItem item;
        item.subject = QStringLiteral("Dinner");
        item.resourceIds = resources;
        hl::AppointmentDetailsDialog dialog(item, creator, QStringLiteral("me"));
        // A button that is not offered is not created, so the accessor returns null instead of a
        // hidden button.
        QCOMPARE(dialog.deleteButton() != nullptr, deleteOffered);
        QCOMPARE(dialog.editButton() != nullptr, editOffered);
        // editButton() is null in the other rows and must not be clicked there.
        if (editOffered) {
            dialog.show();
            dialog.editButton()->click();
            // The dialog closes with a result code of its own, from which the caller learns that
            // editing was asked for.
            QCOMPARE(dialog.result(), int(hl::AppointmentDetailsDialog::Edit));
        }
    }

    // A time typed over the whole selected time replaces it, the hour included.
    void aTimeTypedOverTheWholeTimeReplacesIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("picked");
        QTest::newRow("with colon") << QStringLiteral("13:32") << QTime(13, 32);
        QTest::newRow("digits only") << QStringLiteral("0945") << QTime(9, 45);
        QTest::newRow("one-digit hour") << QStringLiteral("7:05") << QTime(7, 5);
    }

    // The picker opens at 14:00, so an hour that survived the typing would show up as 14 in the
    // result. The date must stay that of the opening time.
    void aTimeTypedOverTheWholeTimeReplacesIt()
    {
        QFETCH(QString, typed);
        QFETCH(QTime, picked);
        hl::DateTimePickerDialog picker(twoPm);
        picker.show();
        QTimeEdit *edit = picker.timeEdit();
        edit->setFocus();
        // QTimeEdit normally edits one section at a time; Ctrl+A selects the hour and the minutes
        // together, which is the case under test.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        QCOMPARE(picker.picked(), QDateTime(twoPm.date(), picked));
    }

    // Over a window of an ordinary size the edit dialog opens wide enough for every field: nothing is
    // cut off at its right and nothing scrolls sideways. The co-worker's picture shows in the list.
    void theEditDialogShowsEveryFieldAtItsSize()
    {
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/bora.png"), hl::test::solidPicturePng(QColor(0x00, 0xC8, 0x53)), "image/png");
        hl::UserProfileModel bora = person(QStringLiteral("b"), QStringLiteral("bora"));
        bora.realName = QStringLiteral("김보라");
        bora.hasAvatar = true;
        bora.avatarUrl = site.url(QStringLiteral("/bora.png")).toString();
        // Created before the window and the dialog, so the store outlives the widgets that show
        // its pictures.
        hl::richtext::ImageStore images;
        QWidget window;
        window.resize(1280, 800);
        window.show();
        const AppointmentItem item{.id = QStringLiteral("row"),
                                   .subject = QStringLiteral("주간 회의"),
                                   .startTime = twoPm,
                                   .endTime = twoPm.addSecs(3600),
                                   .color = palette.at(1),
                                   .location = QStringLiteral("3층 회의실"),
                                   .notes = QStringLiteral("지난주 안건 정리"),
                                   .resourceIds = {QStringLiteral("me"), QStringLiteral("b")}};
        // The window is its parent, so if a check fails and the test returns early, the dialog is
        // destroyed with the window. The normal path deletes it at the end.
        auto *dialog = new hl::EditAppointmentDialog(
            item, palette, QStringLiteral("me"), [](AppointmentItem) -> QCoro::Task<void> { co_return; },
            {bora}, &window);
        dialog->panel()->showPictures(&images);
        dialog->show();
        // Sizes and positions are read below, so the dialog has to be on screen and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        auto *scroll = dialog->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        // The rectangle is in the viewport's own coordinates, and therefore the fields are mapped
        // to the viewport before they are compared.
        const QRect shown = scroll->viewport()->rect();
        hl::AppointmentFormPanel *panel = dialog->panel();
        const QList<QWidget *> fields{panel->titleField(),  panel->placeField(), panel->detailsField(),
                                      panel->coWorkerBox(), panel->colorBox(),   panel->startButton(),
                                      panel->endButton()};
        for (QWidget *field : fields) {
            const QRect placed(field->mapTo(scroll->viewport(), QPoint()), field->size());
            // contains() needs the whole field inside, so one that is cut off by a single pixel
            // fails. The message gives the widget class, such as QLineEdit.
            QVERIFY2(shown.contains(placed), qPrintable(field->metaObject()->className()));
        }
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        // The picture arrives over the network after the dialog is shown, so the icon is polled. A
        // null image is ruled out before its pixel is read. The middle of the 24-pixel icon, at
        // 12, 12, must have the colour of the served picture.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->coWorkerBox()
                                         ->itemIcon(panel->coWorkerBox()->currentIndex())
                                         .pixmap(24)
                                         .toImage()
                                         .isNull() &&
                                     panel->coWorkerBox()
                                             ->itemIcon(panel->coWorkerBox()->currentIndex())
                                             .pixmap(24)
                                             .toImage()
                                             .pixelColor(12, 12) == QColor(0x00, 0xC8, 0x53),
                                 20000);
        // An empty answer means that the screenshot passed; otherwise the text says what was wrong
        // and becomes the failure message.
        const QString problem = hl::test::checkedScreenshot(
            *dialog, QStringLiteral("calendar_edit_appointment.png"), QStringLiteral("세부사항"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        delete dialog;
    }

    // Save is not pressed here, so the recorder merely satisfies the constructor.
    void newAppointmentScreenshot()
    {
        auto saved = std::make_shared<SavedAppointment>();
        NewAppointmentDialog dialog(twoPm, palette, QStringLiteral("me"), recording(saved),
                                    {person(QStringLiteral("u2"), QStringLiteral("bora"))},
                                    QStringLiteral("회의"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString problem = hl::test::checkedScreenshot(
            dialog, QStringLiteral("calendar_new_appointment.png"), QStringLiteral("알림 시간"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

HL_REGISTER_TEST(AppointmentDialogsTest);
#include "tst_appointment_dialogs.moc"
