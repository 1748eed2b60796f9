/*
 * Checks that AppointmentEditor keeps three things in step for a change: the stored row, its
 * Google event and its reminder. EditorApp builds one user's app around the editor, with its own
 * fake Google, and signs in to it while being constructed. EditorFixture provides two users on the
 * shared local backend and an app for alice; a test that needs bob's app builds it itself. The
 * tests make a change through the editor, then read the row back from the backend, the event from
 * the fake and the count of pending reminders, and look in the returned AppointmentWrite for side
 * effects that failed.
 */
#include "base/secrets/memory_secret_store.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/services/appointment_editor.h"
#include "features/calendar/services/google_calendar_service.h"
#include "notify/notification_service.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/google/fake_google.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>
#include <memory>

using hl::AppointmentModel;
using hl::AppointmentWrite;
using hl::test::FakeGoogle;
using hl::test::SignedInUser;

namespace {

const QString editorClientId = QStringLiteral("client-1.apps.example");
const QString editorClientSecret = QStringLiteral("client-secret-from-the-backend");
// How long before the start the reminder is due: ten minutes. Drafts start tomorrow at 10:00, so
// their reminder falls at 9:50 and is still pending whenever the test runs.
constexpr std::chrono::seconds editorLead{600};

// One user's app: a Google calendar of their own (a fake of its own), linked through the consent
// page, reminders recorded instead of shown, and the editor over them.
struct EditorApp
{
    // Builds the parts in the order they depend on each other and returns only once the calendar
    // is linked. The backend must already hold the client secret, which EditorFixture takes care
    // of.
    explicit EditorApp(SignedInUser &user)
        : google(editorClientId, editorClientSecret)
        , service(user.client().functions(), std::make_shared<hl::MemorySecretStore>(), google.endpoints(),
                  editorClientId,
                  {.redirectPort = 0,
                   .signInLimit = std::chrono::seconds(20),
                   .openBrowser =
                       [this](const QUrl &url) {
                           // This browser always agrees: it follows the consent page straight back
                           // to the listener. The page it receives is of no interest here, so the
                           // reply just deletes itself.
                           QNetworkReply *reply = network.get(QNetworkRequest(google.consent(url)));
                           QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
                       }})
        , rows(user.client())
        , notifier(std::make_shared<hl::test::RecordingDesktopNotifier>())
        , reminders(notifier)
        , editor(rows, reminders, &service)
    {
        // A failed check macro would only return from this constructor and let the test go on with
        // an unlinked app, so the process is stopped instead.
        if (!hl::test::waitFor(service.signInWithGoogle(), 30000))
            qFatal("The Google sign-in of the fixture failed");
    }

    // The requests that reached the Calendar API (not the sign-in's).
    int calendarCalls() const
    {
        // Sign-in and calendar requests reach the same fake server, so they are told apart by
        // their path.
        const QList<hl::test::RecordedRequest> requests = google.server().requests();
        return int(std::count_if(requests.begin(), requests.end(), [](const hl::test::RecordedRequest &r) {
            return r.path.startsWith(QStringLiteral("/calendar/"));
        }));
    }

    // The order of the members matters. The service's callback uses google and network, and the
    // editor works on rows, reminders and service; reverse destruction takes the editor down first
    // and the things it uses after it.
    FakeGoogle google;
    QNetworkAccessManager network;
    hl::GoogleCalendarService service;
    hl::AppointmentRepository rows;
    std::shared_ptr<hl::test::RecordingDesktopNotifier> notifier;
    hl::NotificationService reminders;
    hl::AppointmentEditor editor;
};

// Alice and bob, alice's app linked to her Google calendar.
class EditorFixture
{
public:
    EditorFixture() : alice(QStringLiteral("alice@example.com")), bob(QStringLiteral("bob@example.com"))
    {
        // The secret has to be in place before the app is built, because EditorApp signs in from
        // its constructor. This is also why aliceApp is a pointer filled here and not a plain
        // member.
        hl::test::setBackendKey(QStringLiteral("google-client-secret"), editorClientSecret);
        aliceApp = std::make_unique<EditorApp>(alice);
    }

    ~EditorFixture()
    {
        // The app goes before the keys are cleared and before the users it was built from are
        // destroyed.
        aliceApp.reset();
        hl::test::clearBackendKeys();
    }

    // An unsaved appointment for tomorrow from 10:00 to 11:00, with the creator as its only
    // participant. The creator is a parameter so that a test can also draft a row that alice may
    // not store.
    AppointmentModel draft(const QString &creator, const QString &title)
    {
        AppointmentModel row;
        row.creatorId = creator;
        row.partnerId = {creator};
        row.title = title;
        row.color = QColor(0x33, 0x66, 0x99);
        row.createdAt = QDateTime::currentDateTime();
        row.startTime = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0));
        row.endTime = row.startTime.addSecs(3600);
        return row;
    }

    // Reads the row afresh from the backend, so checks see what was stored and not what the editor
    // returned. A missing row stops the process; tests that expect the row to be gone ask the
    // repository directly.
    AppointmentModel stored(const QString &id)
    {
        const std::optional<AppointmentModel> row = hl::test::waitFor(aliceApp->rows.getAppointment(id));
        if (!row)
            qFatal("The appointment is not stored");
        return *row;
    }

    // An event the fake does not hold comes back as an empty object, so its title is an empty
    // string.
    QString eventTitle(const QString &eventId) const
    {
        return aliceApp->google.event(eventId).value(QStringLiteral("summary")).toString();
    }

    SignedInUser alice;
    SignedInUser bob;
    std::unique_ptr<EditorApp> aliceApp;
};

// The result is compared as a moment in time, so it equals a local QDateTime even when the event
// carries another offset. An event without a start gives an invalid QDateTime.
QDateTime eventStart(const QJsonObject &event)
{
    return QDateTime::fromString(
        event.value(QStringLiteral("start")).toObject().value(QStringLiteral("dateTime")).toString(),
        Qt::ISODate);
}

} // namespace

// Needed for the answer column of the data-driven test below.
Q_DECLARE_METATYPE(FakeGoogle::CalendarAnswer)

class TestAppointmentEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { hl::test::LocalBackend::instance().reset(); }

    // A row the backend refuses (it names another creator) leaves no Google event behind.
    void failedCreateLeavesNeitherRowNorEvent()
    {
        EditorFixture f;
        // The draft names bob as its creator while alice's app sends it, which the backend
        // refuses. The Google calendar must be empty afterwards, whatever the editor did before
        // the refusal.
        const AppointmentModel foreign = f.draft(f.bob.userId(), QStringLiteral("not mine"));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 hl::test::waitFor(f.aliceApp->editor.create(foreign, editorLead)));
        QVERIFY(f.aliceApp->google.events().isEmpty());
        QVERIFY(hl::test::waitFor(f.aliceApp->rows.getGoogleLinkedAppointments(f.alice.userId())).isEmpty());
    }

    // A create stores the row with its Google event; a drag writes only start and end of that row,
    // moves the Google event, and leaves one reminder for it, not a stale second one.
    void moveWritesByIdAndReplacesTheReminder()
    {
        EditorFixture f;
        EditorApp &app = *f.aliceApp;
        AppointmentModel draft = f.draft(f.alice.userId(), QStringLiteral("planning"));
        draft.location = QStringLiteral("room 2");
        const AppointmentWrite created = hl::test::waitFor(app.editor.create(draft, editorLead));
        const QString id = created.id;
        QCOMPARE(created.googleFailure, std::nullopt);
        // The count is taken before the move as well, so that the same count afterwards means one
        // reminder was replaced by another.
        QCOMPARE(app.reminders.pendingReminderCount(id), 1);
        const AppointmentModel stored = f.stored(id);
        QVERIFY(stored.googleEventId);
        QCOMPARE(app.google.events().size(), 1);

        // The move goes from tomorrow at 10:00 to two days later and stretches the hour to 90
        // minutes. Start and end both change, so a write of only one of them would show.
        const QDateTime start = draft.startTime.addDays(2);
        hl::test::waitFor(app.editor.move(stored, start, start.addSecs(5400), f.alice.userId(), editorLead));
        const AppointmentModel moved = f.stored(id);
        QCOMPARE(moved.startTime, start);
        QCOMPARE(moved.endTime, start.addSecs(5400));
        QCOMPARE(moved.title, stored.title);
        QCOMPARE(moved.location, stored.location);
        QCOMPARE(app.reminders.pendingReminderCount(id), 1);
        // The event is looked up by the id stored before the move, so the same event must have
        // been moved and not replaced by a new one.
        QCOMPARE(eventStart(app.google.event(*stored.googleEventId)), start);

        // Removing has to clear all three places: the reminder, the Google event and the row.
        hl::test::waitFor(app.editor.remove(moved, f.alice.userId()));
        QCOMPARE(app.reminders.pendingReminderCount(id), 0);
        QVERIFY(app.google.events().isEmpty());
        QVERIFY(!hl::test::waitFor(app.rows.getAppointment(id)));
    }

    // With Google refusing (the access revoked) or failing (down), every change is still stored, is
    // not reported as failed, and says that Google Calendar was not updated. A new appointment is
    // stored without an event.
    void aGoogleFailureLeavesTheStoredChangeStanding_data()
    {
        QTest::addColumn<FakeGoogle::CalendarAnswer>("answer");
        QTest::addColumn<QString>("change");
        // Two kinds of failure times four changes give eight rows, named for example "create,
        // refused" or "move, down".
        for (const auto &[answer, name] : {std::pair{FakeGoogle::CalendarAnswer::Refuses, "refused"},
                                           std::pair{FakeGoogle::CalendarAnswer::Fails, "down"}}) {
            for (const char *change : {"create", "edit", "move", "delete"})
                QTest::addRow("%s, %s", change, name) << answer << QString::fromLatin1(change);
        }
    }

    void aGoogleFailureLeavesTheStoredChangeStanding()
    {
        QFETCH(FakeGoogle::CalendarAnswer, answer);
        QFETCH(QString, change);
        EditorFixture f;
        EditorApp &app = *f.aliceApp;
        const QString me = f.alice.userId();
        const AppointmentModel draft = f.draft(me, QStringLiteral("planning"));
        std::optional<QString> existing;
        // For an edit, a move or a delete, the row is first created while Google still works, so
        // it has an event the change would have to reach. A create has no earlier row and meets
        // the failure at once.
        if (change != u"create")
            existing = hl::test::waitFor(app.editor.create(draft, editorLead)).id;
        app.google.setCalendarAnswer(answer);

        AppointmentWrite write;
        const QDateTime later = draft.startTime.addDays(1);
        if (change == u"create") {
            write = hl::test::waitFor(app.editor.create(draft, editorLead));
            const AppointmentModel row = f.stored(write.id);
            QCOMPARE(row.title, draft.title);
            // No event was made, so the row must not point to one. The reminder does not depend on
            // Google and is armed all the same.
            QCOMPARE(row.googleEventId, std::nullopt);
            QCOMPARE(app.reminders.pendingReminderCount(write.id), 1);
        } else if (change == u"edit") {
            // The edit starts from the stored row, so the fields the test does not touch keep
            // their values.
            hl::AppointmentEdit edit =
                hl::AppointmentEdit::fromItem(hl::AppointmentItem::fromModel(f.stored(*existing)));
            edit.title = QStringLiteral("planning, moved");
            edit.startTime = later;
            edit.endTime = later.addSecs(3600);
            write = hl::test::waitFor(app.editor.edit(f.stored(*existing), edit, me, editorLead));
            QCOMPARE(f.stored(*existing).title, QStringLiteral("planning, moved"));
            QCOMPARE(f.stored(*existing).startTime, later);
        } else if (change == u"move") {
            write = hl::test::waitFor(
                app.editor.move(f.stored(*existing), later, later.addSecs(1800), me, editorLead));
            QCOMPARE(f.stored(*existing).startTime, later);
            QCOMPARE(f.stored(*existing).endTime, later.addSecs(1800));
        } else {
            write = hl::test::waitFor(app.editor.remove(f.stored(*existing), me));
            QVERIFY(!hl::test::waitFor(app.rows.getAppointment(*existing)));
            // The reminder of a deleted row has to go even though its Google event could not be
            // removed.
            QCOMPARE(app.reminders.pendingReminderCount(*existing), 0);
        }
        // These checks hold for all four changes: the failure is reported with a text, and it is
        // kept apart from reminderFailure, which stays empty.
        QVERIFY(write.googleFailure);
        QVERIFY(!write.googleFailure->isEmpty());
        QCOMPARE(write.reminderFailure, std::nullopt);
        // No token, code or secret in what the user is told.
        QVERIFY(!write.googleFailure->contains(QStringLiteral("access-")));
        QVERIFY(!write.googleFailure->contains(editorClientSecret));
    }

    // A participant's edit and move change the shared row but never reach for the creator's event
    // in the participant's own Google calendar, which does not hold it.
    void onlyTheCreatorWritesToGoogle()
    {
        EditorFixture f;
        // Bob's app shares the backend with alice's but has a fake Google of its own, so any
        // attempt to reach alice's event from here would show up in his record. It must be built
        // while the fixture lives, since its sign-in needs the client secret.
        EditorApp bobApp(f.bob);
        AppointmentModel draft = f.draft(f.alice.userId(), QStringLiteral("review"));
        // Bob is listed as a participant, which is what lets him read and change a row that alice
        // created.
        draft.partnerId = {f.alice.userId(), f.bob.userId()};
        const QString id = hl::test::waitFor(f.aliceApp->editor.create(draft, editorLead)).id;
        const std::optional<AppointmentModel> seen = hl::test::waitFor(bobApp.rows.getAppointment(id));
        QVERIFY(seen && seen->googleEventId);

        hl::AppointmentEdit edit = hl::AppointmentEdit::fromItem(hl::AppointmentItem::fromModel(*seen));
        edit.title = QStringLiteral("review, with notes");
        const AppointmentWrite edited =
            hl::test::waitFor(bobApp.editor.edit(*seen, edit, f.bob.userId(), editorLead));
        QCOMPARE(edited.googleFailure, std::nullopt);
        const QDateTime later = draft.startTime.addSecs(7200);
        // The row is read again before the move because the edit has just changed it; seen still
        // holds the old title.
        const AppointmentWrite moved = hl::test::waitFor(
            bobApp.editor.move(f.stored(id), later, later.addSecs(3600), f.bob.userId(), editorLead));
        QCOMPARE(moved.googleFailure, std::nullopt);

        // Bob's sign-in did reach his fake, but calendarCalls() leaves it out, so zero means that
        // neither the edit nor the move tried his calendar.
        QCOMPARE(bobApp.calendarCalls(), 0);
        QCOMPARE(f.stored(id).title, QStringLiteral("review, with notes"));
        QCOMPARE(f.stored(id).startTime, later);
        // The link to alice's event must survive changes made by someone else, or her own next
        // edit could not find it.
        QCOMPARE(f.stored(id).googleEventId, seen->googleEventId);
    }

    // A row made while Google could not be reached gets its event with the next edit while linked.
    void anEditGivesARowWithoutEventItsEvent()
    {
        EditorFixture f;
        EditorApp &app = *f.aliceApp;
        // Only the create runs while Google is down, which leaves a stored row without an event.
        // Google answers again before the edit.
        app.google.setCalendarAnswer(FakeGoogle::CalendarAnswer::Fails);
        const AppointmentModel draft = f.draft(f.alice.userId(), QStringLiteral("dentist"));
        const QString id = hl::test::waitFor(app.editor.create(draft, editorLead)).id;
        QCOMPARE(f.stored(id).googleEventId, std::nullopt);
        app.google.setCalendarAnswer(FakeGoogle::CalendarAnswer::Works);

        hl::AppointmentEdit edit =
            hl::AppointmentEdit::fromItem(hl::AppointmentItem::fromModel(f.stored(id)));
        edit.title = QStringLiteral("dentist (moved)");
        const AppointmentWrite write =
            hl::test::waitFor(app.editor.edit(f.stored(id), edit, f.alice.userId(), editorLead));
        QCOMPARE(write.googleFailure, std::nullopt);
        const std::optional<QString> eventId = f.stored(id).googleEventId;
        QVERIFY(eventId);
        // The new event carries the edited title, not the one the row had when it was created, and
        // the count below shows that only one event was made.
        QCOMPARE(f.eventTitle(*eventId), QStringLiteral("dentist (moved)"));
        QCOMPARE(app.google.events().size(), 1);
    }

    // A reminder that cannot be armed after the row was stored does not fail the create: the row is
    // there once, and the answer says the reminder is missing, so nobody saves it again.
    void aReminderThatCannotBeArmedLeavesOneRow()
    {
        EditorFixture f;
        EditorApp &app = *f.aliceApp;
        // Makes the notifier fail when asked to remove a notification, which is enough to make
        // arming the reminder fail. Google is left working, so reminderFailure must be the only
        // failure reported.
        app.notifier->failToRemove = true;
        const AppointmentWrite write = hl::test::waitFor(
            app.editor.create(f.draft(f.alice.userId(), QStringLiteral("gym")), editorLead));
        QVERIFY(write.reminderFailure);
        QCOMPARE(write.googleFailure, std::nullopt);
        QCOMPARE(hl::test::waitFor(app.rows.getGoogleLinkedAppointments(f.alice.userId())).size(), 1);
    }

    // The reminder shows the place, a line break, then the notes.
    void theReminderSaysThePlaceThenTheNotes()
    {
        EditorFixture f;
        EditorApp &app = *f.aliceApp;
        AppointmentModel draft = f.draft(f.alice.userId(), QStringLiteral("치과"));
        draft.location = QStringLiteral("역삼역 3번 출구");
        draft.detailContent = QStringLiteral("보험증 챙기기");
        // With a lead of one second and a start 1.3 seconds away, the reminder is due about 0.3
        // seconds from now. It fires in real time, so the test polls for it for up to five
        // seconds.
        draft.startTime = QDateTime::currentDateTime().addMSecs(1300);
        draft.endTime = draft.startTime.addSecs(1800);
        hl::test::waitFor(app.editor.create(draft, std::chrono::seconds(1)));
        QTRY_COMPARE_WITH_TIMEOUT(app.notifier->shown.size(), 1, 5000);
        QCOMPARE(app.notifier->shown.first().title, QStringLiteral("치과"));
        QCOMPARE(app.notifier->shown.first().body, QStringLiteral("역삼역 3번 출구\n보험증 챙기기"));
    }
};

HL_REGISTER_TEST(TestAppointmentEditor);
#include "tst_appointment_editor.moc"
