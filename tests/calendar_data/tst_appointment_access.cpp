/*
 * Checks who may read, change and delete appointments, by acting as different signed-in users on a
 * local backend. A test signs its users in on a freshly reset backend, stores rows as one of them
 * and then looks at what another sees or is refused. Results are read back through the repository,
 * over REST with a user's token, or by SQL, which names no user and so shows the stored row
 * itself. Calls are waited for one at a time, so a step can rely on the one before; the live
 * stream is polled instead.
 */
#include "calendar_people.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/repo/project_repository.h"
#include "features/calendar/view_models/appointment_providers.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

using hl::AppointmentEdit;
using hl::AppointmentModel;
using hl::test::CalendarPeople;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// An upper bound of 20 seconds for the live stream. The QTRY macros go on as soon as their
// condition holds, so a passing run seldom waits this long.
constexpr int liveTimeoutMs = 20000;

// The repository comes from the user's own provider container, so who is passed in decides whose
// rights the call is made with.
std::shared_ptr<hl::AppointmentRepository> appointmentsOf(SignedInUser &user)
{
    return user.providers().read(hl::appointmentRepo);
}

// Returns the id of the new row, which the model passed in does not receive. A refused insert
// throws out of waitFor, so tests that expect a refusal wrap the call in failureOf instead.
QString insert(SignedInUser &user, const AppointmentModel &appointment)
{
    return hl::test::waitFor(appointmentsOf(user)->insertAppointment(appointment));
}

// Asks the backend without the repository and without any row filter, so what is left out of the
// answer was held back by the backend for this token, not by client code.
QStringList titlesReadOverRest(SignedInUser &user)
{
    const hl::test::HttpReply reply = LocalBackend::instance().request(
        "GET", QStringLiteral("/rest/v1/appointments?select=title"), {}, user.accessToken());
    QStringList titles;
    for (const QJsonValue &row : reply.json().array())
        titles.append(row.toObject().value(QStringLiteral("title")).toString());
    // The request names no order, so sorting makes the list comparable with a fixed expectation.
    titles.sort();
    return titles;
}

// Sorted like the REST titles, so both can be held against the same alphabetical lists.
QStringList titlesOf(const QList<AppointmentModel> &appointments)
{
    QStringList titles;
    for (const AppointmentModel &appointment : appointments)
        titles.append(appointment.title);
    titles.sort();
    return titles;
}

// The column name is pasted in through %1 because an SQL parameter cannot stand for a name; the id
// stays a bound $1. The cast to text gives one form for every type: a boolean reads "true" or
// "false", an array "{a,b}".
QString storedColumn(const QString &id, const QString &column)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select %1::text from public.appointments where id = $1").arg(column), {id});
}

// An imported row has both an event id and the import flag; a row with the id alone is merely
// linked to an event. The id follows from the title, so "Doctor" gives "evt-Doctor", and tests
// that need two rows with one event overwrite it.
AppointmentModel importedFromGoogle(const QString &creator, const QString &title)
{
    AppointmentModel appointment = hl::test::appointmentOf(creator, {creator}, title);
    appointment.googleEventId = QStringLiteral("evt-") + title;
    appointment.importedFromGoogle = true;
    return appointment;
}

} // namespace

// Who reads and changes appointments, with three real users on the local backend.
class AppointmentAccessTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so users must be
    // signed in inside the test, after the reset, and counts start from nothing.
    void init() { LocalBackend::instance().reset(); }

    void participantEditsByIdKeepingTheRest()
    {
        CalendarPeople people;
        AppointmentModel planned = hl::test::appointmentOf(
            people.alice.userId(), {people.alice.userId(), people.bob.userId()}, QStringLiteral("Planning"));
        planned.googleEventId = QStringLiteral("evt-planning");
        const QString id = insert(people.alice, planned);
        // Taken from the database as text, so the later comparison is exact and does not depend on
        // how the model converts times.
        const QString createdAt = storedColumn(id, QStringLiteral("created_at"));

        // The edit starts from the planned values, so fields not set below are sent unchanged.
        // Both ends move by 1800 seconds, turning 10:00 to 11:00 into 10:30 to 11:30.
        AppointmentEdit edit = AppointmentEdit::fromItem(hl::AppointmentItem::fromModel(planned));
        edit.title = QStringLiteral("Planning, moved");
        edit.startTime = planned.startTime.addSecs(1800);
        edit.endTime = planned.endTime.addSecs(1800);
        edit.color = QColor(0x12, 0x34, 0x56);
        hl::test::waitFor(appointmentsOf(people.bob)->updateAppointment(id, edit));

        // Read back as alice, to show that bob's change reached the shared row and not just his
        // own view.
        const std::optional<AppointmentModel> stored =
            hl::test::waitFor(appointmentsOf(people.alice)->getAppointment(id));
        QVERIFY(stored);
        QCOMPARE(stored->title, QStringLiteral("Planning, moved"));
        QCOMPARE(stored->startTime, planned.startTime.addSecs(1800));
        QCOMPARE(stored->color, QColor(0x12, 0x34, 0x56));
        // What the edit does not carry stays: creator, creation time, Google event, participants.
        QCOMPARE(stored->creatorId, people.alice.userId());
        QCOMPARE(storedColumn(id, QStringLiteral("created_at")), createdAt);
        QCOMPARE(stored->googleEventId, std::optional<QString>(QStringLiteral("evt-planning")));
        QCOMPARE(stored->partnerId, QStringList({people.alice.userId(), people.bob.userId()}));

        // A participant does not change who takes part, nor delete the appointment for everyone.
        edit.partnerId = QStringList{people.bob.userId()};
        // The new list leaves alice out, and that alone makes this update differ from the one
        // accepted above. An empty text from failureOf would mean success, so both calls must end
        // with some message.
        QVERIFY(!hl::test::failureOf(appointmentsOf(people.bob)->updateAppointment(id, edit)).isEmpty());
        QVERIFY(!hl::test::failureOf(appointmentsOf(people.bob)->deleteAppointment(id)).isEmpty());
        // Both participants in their first order prove that the refused update wrote nothing, and
        // that the row outlived the refused delete.
        QCOMPARE(storedColumn(id, QStringLiteral("partner_id")),
                 QStringLiteral("{%1,%2}").arg(people.alice.userId(), people.bob.userId()));

        // The creator may delete. Counting by SQL shows that the row is gone, not merely hidden
        // from alice.
        hl::test::waitFor(appointmentsOf(people.alice)->deleteAppointment(id));
        QCOMPARE(
            LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.appointments")),
            QStringLiteral("0"));
    }

    // A participant's change of what the creator's Google event shows waits for the creator's next
    // mirror pass; only the creator takes the mark back. A colour is not in the event.
    void aParticipantsChangeWaitsForTheCreatorsGoogle()
    {
        CalendarPeople people;
        AppointmentModel planned = hl::test::appointmentOf(
            people.alice.userId(), {people.alice.userId(), people.bob.userId()}, QStringLiteral("Planning"));
        planned.googleEventId = QStringLiteral("evt-planning");
        const QString id = insert(people.alice, planned);
        // Queries the database at each call, so it can be asked again after every step.
        const auto waiting = [&] {
            return storedColumn(id, QStringLiteral("google_sync_pending"));
        };

        AppointmentEdit edit = AppointmentEdit::fromItem(hl::AppointmentItem::fromModel(planned));
        edit.color = QColor(0x12, 0x34, 0x56);
        edit.googleSyncPending = false;
        // Title and times are sent too, but equal to what is stored. The mark must therefore
        // depend on values that really differ, not on which fields an update contains.
        hl::test::waitFor(appointmentsOf(people.bob)->updateAppointment(id, edit));
        QCOMPARE(waiting(), QStringLiteral("false"));

        // Moving to 10:30 to 11:30 changes what the event shows, so now the mark has to appear.
        hl::test::waitFor(
            appointmentsOf(people.bob)
                ->moveAppointment(id, planned.startTime.addSecs(1800), planned.endTime.addSecs(1800), false));
        QCOMPARE(waiting(), QStringLiteral("true"));
        // Bob's call must finish without an error, since waitFor would throw, and yet leave the
        // mark standing. The check after it is what tells an ignored call from an effective one.
        hl::test::waitFor(appointmentsOf(people.bob)->settleGoogleSync(id, std::nullopt));
        QCOMPARE(waiting(), QStringLiteral("true"));

        hl::test::waitFor(appointmentsOf(people.alice)->settleGoogleSync(id, std::nullopt));
        QCOMPARE(waiting(), QStringLiteral("false"));
    }

    // The Google events left to delete are their creator's alone.
    void googleRemovalsAreTheCreatorsOnly()
    {
        CalendarPeople people;
        const QString alice = people.alice.userId();
        hl::test::waitFor(
            appointmentsOf(people.alice)->rememberGoogleRemoval(alice, QStringLiteral("evt-1")));
        // The same event a second time must neither fail nor be listed twice, so remembering can
        // be repeated.
        hl::test::waitFor(
            appointmentsOf(people.alice)->rememberGoogleRemoval(alice, QStringLiteral("evt-1")));
        QCOMPARE(hl::test::waitFor(appointmentsOf(people.alice)->googleRemovals(alice)),
                 QStringList{QStringLiteral("evt-1")});
        // Reading someone else's list gives an empty one, while adding to it is an error.
        QVERIFY(hl::test::waitFor(appointmentsOf(people.carol)->googleRemovals(alice)).isEmpty());
        QVERIFY(!hl::test::failureOf(
                     appointmentsOf(people.carol)->rememberGoogleRemoval(alice, QStringLiteral("evt-2")))
                     .isEmpty());
        // Forgetting for alice as carol raises no error but removes nothing, so alice's list has
        // to be read again to see that the entry is still there.
        hl::test::waitFor(appointmentsOf(people.carol)->forgetGoogleRemoval(alice, QStringLiteral("evt-1")));
        QCOMPARE(hl::test::waitFor(appointmentsOf(people.alice)->googleRemovals(alice)),
                 QStringList{QStringLiteral("evt-1")});

        hl::test::waitFor(appointmentsOf(people.alice)->forgetGoogleRemoval(alice, QStringLiteral("evt-1")));
        QVERIFY(hl::test::waitFor(appointmentsOf(people.alice)->googleRemovals(alice)).isEmpty());
    }

    void followerReadsOnlyWhatWasNotImported()
    {
        CalendarPeople people;
        const QString alice = people.alice.userId();
        // Two rows that differ in being imported, both with alice as sole participant: carol's
        // only tie to them is that she follows alice.
        insert(people.alice, hl::test::appointmentOf(alice, {alice}, QStringLiteral("Lunch")));
        insert(people.alice, importedFromGoogle(alice, QStringLiteral("Doctor")));

        QCOMPARE(titlesReadOverRest(people.carol), QStringList{QStringLiteral("Lunch")});
        QCOMPARE(titlesReadOverRest(people.alice),
                 QStringList({QStringLiteral("Doctor"), QStringLiteral("Lunch")}));

        hl::ProviderContainer &carols = people.carol.providers();
        // The subscription is held until the end of the test to keep the stream running; its
        // callback is empty because the state is polled through read.
        const hl::Subscription live = carols.watch(hl::appointmentStreamProvider, [] {});
        // A first value must have arrived before value() is used, and before new rows are added,
        // so that they come in as live changes.
        QTRY_VERIFY_WITH_TIMEOUT(carols.read(hl::appointmentStreamProvider).hasValue(), liveTimeoutMs);
        QCOMPARE(titlesOf(carols.read(hl::appointmentStreamProvider).value()),
                 QStringList{QStringLiteral("Lunch")});

        // Changes reach carol in order: once the later, visible one is there, the imported one that came
        // before it would have been too.
        insert(people.alice, importedFromGoogle(alice, QStringLiteral("Therapy")));
        insert(people.alice, hl::test::appointmentOf(alice, {alice}, QStringLiteral("Dinner")));
        QTRY_COMPARE_WITH_TIMEOUT(titlesOf(carols.read(hl::appointmentStreamProvider).value()),
                                  QStringList({QStringLiteral("Dinner"), QStringLiteral("Lunch")}),
                                  liveTimeoutMs);
    }

    // Whether an event was imported asks only about the asker's own rows: an event bob linked and shared
    // with alice, or two users linking the same event, neither hides nor breaks alice's import.
    void importCheckLooksAtOwnRowsOnly()
    {
        CalendarPeople people;
        const QString alice = people.alice.userId();
        const QString bob = people.bob.userId();
        // Alice takes part and can read this row, but bob created it. It is linked to the event
        // without being marked as imported.
        AppointmentModel shared = hl::test::appointmentOf(bob, {bob, alice}, QStringLiteral("Review"));
        shared.googleEventId = QStringLiteral("evt-shared");
        insert(people.bob, shared);
        AppointmentModel bobsCopy = importedFromGoogle(bob, QStringLiteral("Copy"));
        bobsCopy.googleEventId = QStringLiteral("evt-both");
        insert(people.bob, bobsCopy);
        AppointmentModel alicesCopy = importedFromGoogle(alice, QStringLiteral("Copy"));
        alicesCopy.googleEventId = QStringLiteral("evt-both");
        alicesCopy.partnerId = {alice, bob};
        // A second row with "evt-both" must be accepted, since the two have different creators.
        // Bob takes part in this one and so has two readable rows for that event.
        insert(people.alice, alicesCopy);

        hl::AppointmentRepository alices(people.alice.client());
        // Alice can read the row with "evt-shared" but did not create it, so the answer is false.
        // For "evt-both" she has a row of her own, which makes it true.
        QCOMPARE(hl::test::waitFor(alices.checkGoogleEventExists(alice, QStringLiteral("evt-shared"))),
                 false);
        QCOMPARE(hl::test::waitFor(alices.checkGoogleEventExists(alice, QStringLiteral("evt-both"))), true);
        hl::AppointmentRepository bobs(people.bob.client());
        // The same event that is false for alice is true for bob, its creator.
        QCOMPARE(hl::test::waitFor(bobs.checkGoogleEventExists(bob, QStringLiteral("evt-shared"))), true);
    }

    void followerCannotChangeOrDelete()
    {
        CalendarPeople people;
        const QString alice = people.alice.userId();
        const QString id =
            insert(people.alice, hl::test::appointmentOf(alice, {alice}, QStringLiteral("Lunch")));
        const QString token = people.carol.accessToken();
        auto &backend = LocalBackend::instance();

        // The body tries to take the appointment over as well as rename it, so both columns are
        // checked afterwards.
        const QByteArray rename =
            QJsonDocument(QJsonObject{{QStringLiteral("title"), QStringLiteral("Mine")},
                                      {QStringLiteral("creator_id"), people.carol.userId()}})
                .toJson(QJsonDocument::Compact);
        // The replies to these two requests are not looked at; what is stored afterwards decides.
        // Finding the old title also shows that the delete removed nothing.
        backend.request("PATCH", QStringLiteral("/rest/v1/appointments?id=eq.") + id, rename, token,
                        {{"Content-Type", "application/json"}});
        backend.request("DELETE", QStringLiteral("/rest/v1/appointments?id=eq.") + id, {}, token);
        QCOMPARE(storedColumn(id, QStringLiteral("title")), QStringLiteral("Lunch"));
        QCOMPARE(storedColumn(id, QStringLiteral("creator_id")), alice);

        // Through the repository the refusal is said, not taken for success.
        const AppointmentEdit edit = AppointmentEdit::fromItem(
            hl::AppointmentItem::fromModel(hl::test::appointmentOf(alice, {alice}, QStringLiteral("Mine"))));
        // The messages differ on purpose of the rule: a failed update may mean a deleted row or
        // missing rights, while a failed delete says that only the creator can delete.
        QCOMPARE(hl::test::failureOf(appointmentsOf(people.carol)->updateAppointment(id, edit)),
                 QStringLiteral("일정이 수정되지 않았습니다: 삭제되었거나 수정할 권한이 없는 일정입니다."));
        QCOMPARE(hl::test::failureOf(appointmentsOf(people.carol)->deleteAppointment(id)),
                 QStringLiteral("일정이 삭제되지 않았습니다: 일정은 만든 사람만 삭제할 수 있습니다."));
    }

    void todoLinksOnlyReadableAppointments()
    {
        CalendarPeople people;
        const QString alice = people.alice.userId();
        const QString lunch =
            insert(people.alice, hl::test::appointmentOf(alice, {alice}, QStringLiteral("Lunch")));
        const QString doctor = insert(people.alice, importedFromGoogle(alice, QStringLiteral("Doctor")));
        const auto carols = people.carol.providers().read(hl::projectRepository);
        const hl::ProjectModel project =
            hl::test::waitFor(carols->createProject(QStringLiteral("Errands"), people.carol.userId(), {}));

        // Carol has a valid id here, but of an imported appointment she cannot read, and knowing
        // the id must not be enough to link it.
        QVERIFY(
            !hl::test::failureOf(carols->addTodo(project.id, QStringLiteral("Drive"), doctor, std::nullopt))
                 .isEmpty());
        const hl::TodoModel linked = hl::test::waitFor(
            carols->addTodo(project.id, QStringLiteral("Book a table"), lunch, std::nullopt));
        QCOMPARE(linked.appointmentId, std::optional<QString>(lunch));

        // Alice links her private appointment in a project shared with carol: carol still cannot read it.
        const auto alices = people.alice.providers().read(hl::projectRepository);
        const hl::ProjectModel shared = hl::test::waitFor(
            alices->createProject(QStringLiteral("Health"), alice, {people.carol.userId()}));
        // Alice may link it because she can read it herself. Sharing the project must not widen
        // who reads the appointment behind the link.
        hl::test::waitFor(alices->addTodo(shared.id, QStringLiteral("Go"), doctor, std::nullopt));
        QCOMPARE(titlesReadOverRest(people.carol), QStringList{QStringLiteral("Lunch")});
        // A row hidden from the user looks like a missing one: the result is empty and no error is
        // thrown.
        QVERIFY(!hl::test::waitFor(appointmentsOf(people.carol)->getAppointment(doctor)));
    }

    // An appointment that cannot be read is a failure, not "no appointment": only a missing row is none.
    void aRefusedReadIsNoMissingAppointment()
    {
        CalendarPeople people;
        const QString id =
            insert(people.alice, hl::test::appointmentOf(people.alice.userId(), {people.alice.userId()},
                                                         QStringLiteral("Dentist")));
        // A well-formed id that no row has gives an empty result. This must run before reading is
        // refused below, or it would fail for another reason.
        QVERIFY(
            !hl::test::waitFor(appointmentsOf(people.alice)
                                   ->getAppointment(QStringLiteral("00000000-0000-4000-8000-000000000000"))));
        // Kept in a named variable so that it lasts through the read that follows; a temporary
        // would be gone by the end of its own statement.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"),
                                                 QStringLiteral("public.appointments"));
        const QString failure = hl::test::failureOf(appointmentsOf(people.alice)->getAppointment(id));
        QVERIFY2(failure.contains(QStringLiteral("permission denied")), qPrintable(failure));
    }

    // Each row breaks one rule only: the first has a good title and a bad length, the others a
    // good length of 3600 seconds and a bad title. The three spaces show that a title which is not
    // empty can still count as none.
    void refusesBadTimesAndEmptySubjects_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lengthSecs");
        QTest::addColumn<QString>("message");
        QTest::newRow("end before start") << QStringLiteral("Lunch") << -60
                                          << QStringLiteral("종료 시간은 시작 시간보다 빠를 수 없습니다.");
        QTest::newRow("empty subject") << QString() << 3600 << QStringLiteral("일정 제목을 입력해주세요.");
        QTest::newRow("blank subject")
            << QStringLiteral("   ") << 3600 << QStringLiteral("일정 제목을 입력해주세요.");
    }

    void refusesBadTimesAndEmptySubjects()
    {
        QFETCH(QString, title);
        QFETCH(int, lengthSecs);
        QFETCH(QString, message);
        SignedInUser alice(QStringLiteral("alice@example.com"));
        AppointmentModel appointment = hl::test::appointmentOf(alice.userId(), {alice.userId()}, title);
        // The end is derived from the start, so -60 turns 10:00 into an end at 09:59.
        appointment.endTime = appointment.startTime.addSecs(lengthSecs);
        QCOMPARE(hl::test::failureOf(appointmentsOf(alice)->insertAppointment(appointment)), message);

        // The backend refuses it too, whoever writes.
        QJsonObject row = appointment.toJson();
        // Sends the same model as plain JSON, past the repository, so the answer comes from the
        // backend's own rule.
        const hl::test::HttpReply reply =
            LocalBackend::instance().request("POST", QStringLiteral("/rest/v1/appointments"),
                                             QJsonDocument(row).toJson(QJsonDocument::Compact),
                                             alice.accessToken(), {{"Content-Type", "application/json"}});
        QCOMPARE(reply.status, 400);

        // A valid row gives the update something to hit, so its failure comes from the bad values
        // and not from a missing row.
        const QString id =
            insert(alice, hl::test::appointmentOf(alice.userId(), {alice.userId()}, QStringLiteral("Ok")));
        AppointmentEdit edit = AppointmentEdit::fromItem(hl::AppointmentItem::fromModel(appointment));
        QCOMPARE(hl::test::failureOf(appointmentsOf(alice)->updateAppointment(id, edit)), message);
        // The edits carry other titles, "Lunch" in the first case, so a write that got through
        // would show here.
        QCOMPARE(storedColumn(id, QStringLiteral("title")), QStringLiteral("Ok"));
    }

    void unreadableRowBecomesTheStreamsError()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        hl::ProviderContainer &providers = alice.providers();
        const hl::Subscription live = providers.watch(hl::appointmentStreamProvider, [] {});
        // Starting from a good value makes the later error a reaction to the new row.
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::appointmentStreamProvider).hasValue(), liveTimeoutMs);

        // Written by SQL to get a colour into the table that the model cannot read. One bound id
        // serves as creator and, cast to text, as participant. Both now() calls give the same
        // moment within a statement, so the end is not before the start.
        LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.appointments (creator_id, partner_id, title, color, start_time, "
                "end_time) values ($1::uuid, array[$1::text], 'Broken', 'blue', now(), now())"),
            {alice.userId()});
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::appointmentStreamProvider).hasError(), liveTimeoutMs);
        // The error has to name the offending value, so that the bad row can be found from the
        // message.
        QVERIFY(providers.read(hl::appointmentStreamProvider).errorText().contains(QStringLiteral("blue")));
    }
};

// Makes the class known to the test registry. The moc file is included after it because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same unit.
HL_REGISTER_TEST(AppointmentAccessTest);
#include "tst_appointment_access.moc"
