/*
 * Checks the traffic in both directions between stored appointments and a Google calendar, played
 * by a fake server next to the local backend. MirrorFixture links alice's calendar and shares one
 * Google service between an editor, which writes a row and its event together, and a mirror, whose
 * passes list Google's events, bring the rows in line and send what Google missed earlier. A pass
 * returns counts, and most tests compare these with the rows and events left behind. The page
 * tests put the same service into alice's providers and open a real CalendarScreen. Failures are
 * produced by telling the fake to refuse, fail or hold its answers.
 */
#include "backend/rest/all_rows.h"
#include "backend/rest/rest_query.h"
#include "base/secrets/memory_secret_store.h"
#include "features/accounts/repo/user_repository.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/services/appointment_editor.h"
#include "features/calendar/services/google_calendar_service.h"
#include "features/calendar/services/google_mirror.h"
#include "features/calendar/services/sync_throttle.h"
#include "features/calendar/view_models/appointment_notice.h"
#include "features/calendar/view_models/calendar_view_model.h"
#include "features/calendar/views/appointment_details_dialog.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_pane.h"
#include "features/calendar/views/calendar_screen.h"
#include "notify/notification_service.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/google/fake_google.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using hl::AppointmentModel;
using hl::GoogleMirrorCounts;
using hl::test::SignedInUser;

namespace {

const QString mirrorClientId = QStringLiteral("client-1.apps.example");
const QString mirrorClientSecret = QStringLiteral("client-secret-from-the-backend");

// Alice with her Google calendar linked (through the consent page, as a user would), and bob.
class MirrorFixture
{
public:
    // Members are built in the order they are declared, which this list relies on: the service
    // needs google's endpoints, and the mirror and the editor need the service, the rows and the
    // reminders. The clock is passed as a lambda that reads the member now, so a test can change
    // the time after construction.
    MirrorFixture()
        : alice(QStringLiteral("alice@example.com"))
        , bob(QStringLiteral("bob@example.com"))
        , google(mirrorClientId, mirrorClientSecret)
        , service(alice.client().functions(), std::make_shared<hl::MemorySecretStore>(), google.endpoints(),
                  mirrorClientId,
                  {.redirectPort = 0,
                   .signInLimit = std::chrono::seconds(20),
                   .openBrowser =
                       [this](const QUrl &url) {
                           visit(url);
                       }})
        , aliceRows(alice.client())
        , bobRows(bob.client())
        , reminders(std::make_shared<hl::test::RecordingDesktopNotifier>())
        , mirror(service, aliceRows, &reminders, [this] { return now; })
        , editor(aliceRows, reminders, &service)
    {
        // The service is given the client id only. The secret is placed with the backend, and that
        // has to happen before the sign-in below starts.
        hl::test::setBackendKey(QStringLiteral("google-client-secret"), mirrorClientSecret);
        // qFatal ends the whole run, because no test could say anything useful with an unlinked
        // calendar.
        if (!hl::test::waitFor(service.signInWithGoogle(), 30000))
            qFatal("The Google sign-in of the fixture failed");
    }

    // The keys live outside the fixture's members, so nothing else here would remove them when the
    // test ends.
    ~MirrorFixture() { hl::test::clearBackendKeys(); }

    // Plays the browser during sign-in: it requests the address that google.consent() makes of the
    // sign-in page. The reply's content is not used, and since the caller owns a QNetworkReply it
    // is set to delete itself when finished.
    void visit(const QUrl &url)
    {
        QNetworkReply *reply = network.get(QNetworkRequest(google.consent(url)));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    // Runs one pass for alice to its end. An empty result means the mirror turned the request
    // down, which a test calling this never expects, so it is fatal; tests that do expect it call
    // mirror.mirror() themselves.
    GoogleMirrorCounts pass()
    {
        const std::optional<GoogleMirrorCounts> counts =
            hl::test::waitFor(mirror.mirror(alice.userId()), 60000);
        if (!counts)
            qFatal("The mirror pass did not run");
        return *counts;
    }

    // Reads with the given user's own client and keeps the rows that user created, so appointments
    // they merely take part in are left out. The order by id makes two readings comparable with
    // ==.
    QList<AppointmentModel> rowsOf(SignedInUser &user)
    {
        const QJsonArray rows = hl::test::waitFor(hl::backend::readAllRows(user.client()
                                                                               .from(QStringLiteral("appointments"))
                                                                               .select()
                                                                               .eq(QStringLiteral("creator_id"),
                                                                                   user.userId())
                                                                               .order(QStringLiteral("id"))));
        QList<AppointmentModel> models;
        for (const QJsonValue &row : rows)
            models.append(AppointmentModel::fromJson(row.toObject()));
        return models;
    }

    // Hours count from the fixture's clock, not from the wall clock, and may be negative: -1200 is
    // 50 days before now. Each event lasts one hour. The returned id is what the tests look rows
    // up by.
    QString addEvent(const QString &summary, qint64 hoursFromNow)
    {
        const QDateTime start = now.addSecs(hoursFromNow * 3600);
        return google.addEvent(summary, start, start.addSecs(3600));
    }

    // Only builds the row; storing it is up to the caller. The event id and the imported flag are
    // separate on purpose: a row made here can carry an event id without having been imported, and
    // the mirror has to treat the two differently.
    AppointmentModel rowOf(const QString &creator, const QString &title, const QDateTime &start,
                           const std::optional<QString> &eventId, bool imported)
    {
        AppointmentModel row;
        row.creatorId = creator;
        row.partnerId = {creator};
        row.title = title;
        row.color = QColor(0x11, 0x22, 0x33);
        row.createdAt = now;
        row.startTime = start;
        row.endTime = start.addSecs(3600);
        row.googleEventId = eventId;
        row.importedFromGoogle = imported;
        return row;
    }

    // Reads the database anew on each call, so a test can compare the state before and after a
    // pass. A missing row is fatal; where absence is the expected outcome, use getAppointment()
    // directly.
    AppointmentModel row(const QString &id)
    {
        const std::optional<AppointmentModel> stored = hl::test::waitFor(aliceRows.getAppointment(id));
        if (!stored)
            qFatal("The appointment is not stored");
        return *stored;
    }

    // Alice's appointment made on the page while Google answers: it has its event.
    QString create(const AppointmentModel &draft, std::chrono::seconds lead = std::chrono::seconds(1800))
    {
        // The appointment is stored even when Google refuses its event, so the failure has to be
        // looked up in the result. Tests that want such a failure call editor.create() themselves.
        const hl::AppointmentWrite write = hl::test::waitFor(editor.create(draft, lead), 30000);
        if (write.googleFailure)
            qFatal("The appointment got no Google event");
        return write.id;
    }

    // The event listings Google answered: one per page of a pass.
    int listings() const
    {
        // The method check leaves out the POST that creates an event, which goes to the same path.
        const QList<hl::test::RecordedRequest> requests = google.server().requests();
        return int(std::count_if(requests.begin(), requests.end(), [](const hl::test::RecordedRequest &r) {
            return r.method == "GET" && r.path.endsWith(QStringLiteral("/events"));
        }));
    }

    // Alice's profile asks for the mirror with the refresh token of the fixture's sign-in.
    void enableInProfile()
    {
        // The token comes from the service that signed in, so whoever connects with it later
        // reaches the same fake account.
        const std::optional<QString> token = hl::test::waitFor(service.getRefreshToken());
        if (!token)
            qFatal("The fixture's sign-in kept no refresh token");
        // The switch and the token are written together: a start from the profile needs both.
        hl::test::waitFor(alice.client()
                              .from(QStringLiteral("users"))
                              .update({{QStringLiteral("has_google_calendar_enabled"), true},
                                       {QStringLiteral("google_calendar_refresh_token"), *token}})
                              .eq(QStringLiteral("id"), alice.userId())
                              .execute());
    }

    // A fixed time, so the window of a pass and the event times do not depend on the day of the
    // run. Tests with reminders that must still be waiting set it to the current time, and the
    // next pass picks that up.
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
    SignedInUser alice;
    SignedInUser bob;
    hl::test::FakeGoogle google;
    QNetworkAccessManager network;
    hl::GoogleCalendarService service;
    hl::AppointmentRepository aliceRows;
    hl::AppointmentRepository bobRows;
    // The mirror keeps its address and the editor gets a reference, so it is declared before both
    // and destroyed after them.
    hl::NotificationService reminders;
    hl::GoogleMirror mirror;
    hl::AppointmentEditor editor;
};

// An all-day event has "date" in place of "dateTime". The lookup then yields an empty string and
// the result is an invalid QDateTime.
QDateTime startOfEvent(const QJsonObject &event)
{
    return QDateTime::fromString(
        event.value(QStringLiteral("start")).toObject().value(QStringLiteral("dateTime")).toString(),
        Qt::ISODate);
}

// The text of the message bar the window shows now; a replaced bar lingers until it is deleted.
QString shownNotice(const QWidget &window)
{
    // Walks from the newest child back, so the latest bar wins over one that still waits for
    // deletion. isVisibleTo() asks about the bar relative to this window, whatever the state of
    // the window itself. Without a visible bar the text is empty.
    const QList<hl::MessageBar *> bars = window.findChildren<hl::MessageBar *>(QStringLiteral("messageBar"));
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        if ((*bar)->isVisibleTo(&window))
            return (*bar)->text();
    }
    return {};
}

// What no notice may carry: an address, a status line, a JSON body.
bool looksTechnical(const QString &text)
{
    // Ignoring case catches both an address and a status line such as "HTTP 403"; the brace stands
    // for a JSON body.
    return text.contains(QStringLiteral("http"), Qt::CaseInsensitive) || text.contains(u'{') ||
           text.contains(QStringLiteral("/calendar/"));
}

// Sorting makes the comparison independent of row order while duplicates still show. The sort is
// case-sensitive, so "No Title" comes before "moved", and expected lists must be written in that
// order.
QStringList titlesOf(const QList<AppointmentModel> &rows)
{
    QStringList titles;
    for (const AppointmentModel &row : rows)
        titles.append(row.title);
    titles.sort();
    return titles;
}

} // namespace

// Apart from the throttle test, each test builds its own MirrorFixture, so sign-ins, clocks,
// reminders and fake events do not pass from one to the next. The page tests declare the screen
// after the fixture, so it is destroyed before the service it uses.
class TestGoogleMirror : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before a test builds its fixture, whose users therefore sign in to a backend that has
    // just been reset.
    void init() { hl::test::LocalBackend::instance().reset(); }

    // However many requests come in one window, one goes through at once and at most one more when
    // the window closes, which opens no window of its own.
    void throttleLetsABurstThroughAsTwoAtMost_data()
    {
        // The expected number of passes is the smaller of the requests and two: five requests give
        // one at once and one for the other four.
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("passes");
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("five") << 5 << 2;
    }

    void throttleLetsABurstThroughAsTwoAtMost()
    {
        QFETCH(int, requests);
        QFETCH(int, passes);
        hl::SyncThrottle throttle(std::chrono::milliseconds(50));
        QSignalSpy fired(&throttle, &hl::SyncThrottle::fired);
        for (int i = 0; i < requests; ++i)
            throttle.request();
        // The first request fires from within request() itself. The loop above does not return to
        // the event loop, so the closing of the window cannot have added a second signal yet.
        QCOMPARE(fired.count(), 1);
        // Whatever was held back goes through when the window closes, so the final count is only
        // valid from here on.
        QTRY_VERIFY_WITH_TIMEOUT(!throttle.isWindowOpen(), 10000);
        QCOMPARE(fired.count(), passes);
        // The late pass must leave nothing behind: neither another request waiting nor a new
        // window, which would let a burst go on feeding itself.
        QVERIFY(!throttle.hasPending());
        QVERIFY(!throttle.isWindowOpen());
    }

    // The page mirrors when it opens and once more when it is shown again after being hidden, so an
    // event added meanwhile arrives, once.
    void thePageMirrorsAgainWhenShownAgain()
    {
        MirrorFixture f;
        f.enableInProfile();
        f.addEvent(QStringLiteral("before"), 2);
        // The fixture owns the service, so the shared pointer gets a deleter that does nothing; a
        // normal one would delete a member of f. The override has to be in place before the screen
        // is built from the providers.
        hl::GoogleCalendarService *service = &f.service;
        f.alice.providers().overrideWith(hl::googleCalendarServiceProvider, [service](hl::Ref &) {
            return std::shared_ptr<hl::GoogleCalendarService>(service, [](hl::GoogleCalendarService *) {});
        });
        hl::CalendarScreen screen(f.alice.providers());
        // Not on screen: the application's own activation would otherwise ask for passes too.
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.show();
        // A shown row alone does not mean the throttle is at rest. Waiting for its window to close
        // makes the next showing a fresh request instead of one held back from the first.
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen.viewModel()->mirrorTrigger().isWindowOpen(), 10000);
        // One event fits on one page, so a pass makes one listing and this count equals the number
        // of passes.
        QCOMPARE(f.listings(), 1);

        f.addEvent(QStringLiteral("after"), 3);
        screen.hide();
        screen.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen.viewModel()->mirrorTrigger().isWindowOpen(), 10000);
        // With nothing pending, no third pass can still be on its way when the listings are
        // counted.
        QVERIFY(!screen.viewModel()->mirrorTrigger().hasPending());
        QCOMPARE(f.listings(), 2);
        QCOMPARE(titlesOf(f.rowsOf(f.alice)),
                 (QStringList{QStringLiteral("after"), QStringLiteral("before")}));
    }

    // Three pages of events all arrive as imported rows of alice; a second pass writes nothing.
    void mirrorsEveryPageOnceAndThenLeavesRowsAlone()
    {
        MirrorFixture f;
        // 2500 events at 1000 a page make pages of 1000, 1000 and 500, so a pass that stopped at
        // the first or second page would show in the count.
        f.google.setPageSize(1000);
        constexpr int eventCount = 2500;
        // The events start an hour apart, from 1200 hours before now to 1299 hours after it, about
        // 50 days back and 54 ahead.
        for (int i = 0; i < eventCount; ++i)
            f.addEvent(QStringLiteral("event %1").arg(i), -24 * 50 + i);

        QCOMPARE(f.pass(), (GoogleMirrorCounts{.inserted = eventCount}));
        const QList<AppointmentModel> first = f.rowsOf(f.alice);
        QCOMPARE(first.size(), eventCount);
        QVERIFY(std::all_of(first.begin(), first.end(), [&](const AppointmentModel &row) {
            return row.importedFromGoogle && row.creatorId == f.alice.userId() && row.googleEventId;
        }));

        // Counts without any field set are all zero. Comparing the complete rows as well would
        // reveal a rewrite that the counts missed.
        QCOMPARE(f.pass(), GoogleMirrorCounts{});
        QCOMPARE(f.rowsOf(f.alice), first);
    }

    // A changed event rewrites its row and keeps its colour; an event without a summary is stored as
    // "No Title" and then counts as unchanged; an all-day event is never imported.
    void updatesChangedEventsOnly()
    {
        MirrorFixture f;
        const QString moved = f.addEvent(QStringLiteral("moved"), 5);
        const QString untitled = f.addEvent(QString(), 6);
        // A JSON null takes the place of the summary, which is how this event comes to have no
        // title.
        f.google.setEventProperty(untitled, QStringLiteral("summary"), QJsonValue());
        const QString allDay = f.addEvent(QStringLiteral("all day"), 7);
        // addEvent() makes a timed event; replacing start and end with objects that hold only a
        // date turns it into an all-day one.
        f.google.setEventProperty(allDay, QStringLiteral("start"),
                                  QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-12-17")}});
        f.google.setEventProperty(allDay, QStringLiteral("end"),
                                  QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-12-18")}});
        // Three events are listed but two are counted: the all-day one is skipped.
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.inserted = 2}));
        QCOMPARE(titlesOf(f.rowsOf(f.alice)),
                 (QStringList{QStringLiteral("No Title"), QStringLiteral("moved")}));

        const QDateTime later = f.now.addDays(2);
        f.google.setEventProperty(
            moved, QStringLiteral("start"),
            QJsonObject{{QStringLiteral("dateTime"), later.toString(Qt::ISODateWithMs)}});
        f.google.setEventProperty(
            moved, QStringLiteral("end"),
            QJsonObject{{QStringLiteral("dateTime"), later.addSecs(1800).toString(Qt::ISODateWithMs)}});
        // One update: the untitled event is compared by the title it was stored under, otherwise
        // it would count as changed on every pass.
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.updated = 1}));
        const QList<AppointmentModel> rows = f.rowsOf(f.alice);
        // Found by event id, the link between an event and its row, because the title and times
        // are what a pass may rewrite.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const AppointmentModel &r) { return r.googleEventId == moved; });
        QVERIFY(row != rows.end());
        QCOMPARE(row->startTime, later);
        QCOMPARE(row->endTime, later.addSecs(1800));
        QCOMPARE(row->color, QColor(0x21, 0x96, 0xf3));
    }

    // A deleted event removes alice's imported row and nothing else: not bob's rows, not alice's own
    // rows that carry an event id, not her imported rows outside the listed window.
    void removesOnlyOwnImportedRowsInsideTheWindow()
    {
        MirrorFixture f;
        const QString kept = f.addEvent(QStringLiteral("kept"), 3);
        const QString deleted = f.addEvent(QStringLiteral("deleted"), 4);
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.inserted = 2}));

        const QString alice = f.alice.userId();
        const QString bob = f.bob.userId();
        // Each row misses one condition for removal, while its event id matches nothing in Google.
        // "made here" lies inside the window but was not imported; the other two were imported but
        // start 200 days back and 300 days ahead, where a listing says nothing about them.
        hl::test::waitFor(f.aliceRows.insertAppointments({
            f.rowOf(alice, QStringLiteral("made here"), f.now.addDays(1), QStringLiteral("gone-1"), false),
            f.rowOf(alice, QStringLiteral("long ago"), f.now.addDays(-200), QStringLiteral("gone-2"), true),
            f.rowOf(alice, QStringLiteral("far ahead"), f.now.addDays(300), QStringLiteral("gone-3"), true),
        }));
        // Bob's first row is imported and inside the window, but his. The second carries the very
        // event id that is about to vanish, so a removal by event id alone would hit it.
        hl::test::waitFor(f.bobRows.insertAppointments({
            f.rowOf(bob, QStringLiteral("bob imported"), f.now.addDays(1), QStringLiteral("bob-1"), true),
            f.rowOf(bob, QStringLiteral("bob linked"), f.now.addDays(1), deleted, false),
        }));

        // Deleted through the service and not the editor, so the event goes while alice's row
        // stays for the pass to find.
        hl::test::waitFor(f.service.deleteEvent(deleted));
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.deleted = 1}));
        QCOMPARE(titlesOf(f.rowsOf(f.alice)),
                 (QStringList{QStringLiteral("far ahead"), QStringLiteral("kept"), QStringLiteral("long ago"),
                              QStringLiteral("made here")}));
        QCOMPARE(titlesOf(f.rowsOf(f.bob)),
                 (QStringList{QStringLiteral("bob imported"), QStringLiteral("bob linked")}));
        Q_UNUSED(kept);
    }

    // Opening the page connects from the refresh token kept in the profile and mirrors; a profile with
    // the calendar switched off gets nothing.
    void startsFromTheProfilesToken()
    {
        MirrorFixture f;
        f.addEvent(QStringLiteral("from google"), 2);
        const std::optional<QString> token = hl::test::waitFor(f.service.getRefreshToken());
        QVERIFY(token);
        hl::UserRepository users(f.alice.client());
        // This service has a secret store of its own that is still empty, so the token in the
        // profile is its only way to a connection.
        hl::GoogleCalendarService fresh(f.alice.client().functions(),
                                        std::make_shared<hl::MemorySecretStore>(), f.google.endpoints(),
                                        mirrorClientId, {.redirectPort = 0});
        // The mirror also runs without a reminder service: null is passed here and the pass below
        // still imports.
        hl::GoogleMirror startUp(fresh, f.aliceRows, nullptr, [&f] { return f.now; });
        // The token is written in both cases, so the switch is the only thing that differs between
        // the two starts.
        const auto setProfile = [&](bool enabled) {
            hl::test::waitFor(f.alice.client()
                                  .from(QStringLiteral("users"))
                                  .update({{QStringLiteral("has_google_calendar_enabled"), enabled},
                                           {QStringLiteral("google_calendar_refresh_token"), *token}})
                                  .eq(QStringLiteral("id"), f.alice.userId())
                                  .execute());
        };
        // Read back from the database on each call, so start() is given what is stored at that
        // moment.
        const auto profile = [&] {
            const std::optional<QJsonObject> row = hl::test::waitFor(users.findProfile(f.alice.userId()));
            return row ? std::optional(hl::UserProfileModel::fromJson(*row)) : std::nullopt;
        };
        setProfile(false);
        // An empty result means that no pass ran, which differs from a pass that found nothing to
        // do. The service must not have connected either.
        QCOMPARE(hl::test::waitFor(startUp.start(profile(), f.alice.userId())), std::nullopt);
        QVERIFY(!fresh.isConnected());
        setProfile(true);
        QCOMPARE(hl::test::waitFor(startUp.start(profile(), f.alice.userId()), 30000),
                 (GoogleMirrorCounts{.inserted = 1}));
        QVERIFY(fresh.isConnected());
        QCOMPARE(titlesOf(f.rowsOf(f.alice)), QStringList{QStringLiteral("from google")});
    }

    // A pass asked for while one runs is not lost: the running one goes once more when it ends, so an
    // event added after its listing still arrives, and still only once.
    void aPassAskedForWhileOneRunsRunsAfterIt()
    {
        MirrorFixture f;
        f.addEvent(QStringLiteral("first"), 2);
        // Held answers keep the first pass in flight for as long as the test needs.
        f.google.holdListings();
        QCoro::Task<std::optional<GoogleMirrorCounts>> running = f.mirror.mirror(f.alice.userId());
        // The second event may only be added once the listing has been requested; earlier, the
        // first round could simply have listed both.
        QTRY_COMPARE_WITH_TIMEOUT(f.listings(), 1, 10000);
        f.addEvent(QStringLiteral("second"), 3);
        // The second call returns at once with no counts. It does not run a pass itself but leaves
        // the request with the running one.
        QCOMPARE(hl::test::waitFor(f.mirror.mirror(f.alice.userId())), std::nullopt);
        f.google.releaseListings();

        // The counts cover both rounds of the one task: two events inserted over two listings, and
        // neither of them twice.
        QCOMPARE(hl::test::waitFor(std::move(running), 60000), (GoogleMirrorCounts{.inserted = 2}));
        QCOMPARE(f.listings(), 2);
        QVERIFY(!f.mirror.isRunning());
        QCOMPARE(titlesOf(f.rowsOf(f.alice)),
                 (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    // A pass that comes while a new appointment's event is stored in Google but its row is not yet
    // waits for the row instead of importing the event as a second appointment.
    void aPassBetweenTheEventAndItsRowImportsNothing()
    {
        MirrorFixture f;
        AppointmentModel draft =
            f.rowOf(f.alice.userId(), QStringLiteral("dentist"), f.now.addDays(1), std::nullopt, false);
        // With the answer held, the editor is suspended between the two halves of its work: Google
        // has the event, the database does not yet have the row.
        f.google.holdInserts();
        QCoro::Task<hl::AppointmentWrite> create = f.editor.create(draft, std::chrono::seconds(600));
        QTRY_COMPARE_WITH_TIMEOUT(f.google.heldInserts(), 1, 10000);

        // Not checked later. It only ends the wait below early if the pass gets through.
        bool passed = false;
        // The lambda captures nothing and takes what it needs as parameters, because a coroutine's
        // parameters live in its frame while captures would vanish with the temporary lambda at
        // the first suspension. The two references point to objects that outlive the task.
        auto pass = [](hl::GoogleMirror &mirror, QString userId, bool &done) -> QCoro::Task<void> {
            co_await mirror.mirror(userId);
            done = true;
        }(f.mirror, f.alice.userId(), passed);
        // Time for a pass that does not wait to list the event and import it.
        (void)QTest::qWaitFor([&] { return passed; }, 300);
        // Released only after the pass had its chance. Both tasks are then awaited, so the rows
        // are read when neither can write any more.
        f.google.releaseInserts();
        const hl::AppointmentWrite written = hl::test::waitFor(std::move(create), 30000);
        hl::test::waitFor(std::move(pass), 30000);

        const QList<AppointmentModel> rows = f.rowsOf(f.alice);
        // One row with the id the editor returned, not marked as imported and in the draft's own
        // colour: had the event been imported, there would be a second one.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, written.id);
        QVERIFY(!rows.first().importedFromGoogle);
        QCOMPARE(rows.first().color, draft.color);
    }

    // A waiting reminder follows its appointment when Google moves it, and goes when Google deletes it.
    void aWaitingReminderFollowsGoogle()
    {
        MirrorFixture f;
        // Reminders need a start that is really ahead, so the fixed time gives way to the present
        // before the events are placed 24 and 26 hours from it.
        f.now = QDateTime::currentDateTime();
        const QString movedId = f.addEvent(QStringLiteral("moved in Google"), 24);
        const QString deletedId = f.addEvent(QStringLiteral("deleted in Google"), 26);
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.inserted = 2}));
        // Dereferences the search result unchecked, so the event must have a row of alice's when
        // this is called.
        const auto rowOfEvent = [&f](const QString &eventId) {
            const QList<AppointmentModel> rows = f.rowsOf(f.alice);
            return *std::find_if(rows.begin(), rows.end(),
                                 [&](const AppointmentModel &row) { return row.googleEventId == eventId; });
        };
        // The user gives both a reminder by moving them by a minute here.
        for (const QString &eventId : {movedId, deletedId}) {
            // An imported row has no reminder to begin with. The move through the editor arms one
            // with a lead of 1800 seconds, and it also shifts the event in Google.
            const AppointmentModel row = rowOfEvent(eventId);
            hl::test::waitFor(f.editor.move(row, row.startTime.addSecs(60), row.endTime.addSecs(60),
                                            f.alice.userId(), std::chrono::seconds(1800)));
            QCOMPARE(f.reminders.pendingReminderCount(*row.id), 1);
        }

        // Taken from the row after the move above, so the event now differs by exactly two days.
        const QDateTime later = rowOfEvent(movedId).startTime.addDays(2);
        f.google.setEventProperty(movedId, QStringLiteral("start"),
                                  QJsonObject{{QStringLiteral("dateTime"), later.toString(Qt::ISODate)}});
        f.google.setEventProperty(
            movedId, QStringLiteral("end"),
            QJsonObject{{QStringLiteral("dateTime"), later.addSecs(3600).toString(Qt::ISODate)}});
        // The row id has to be read before the pass, which removes the row it would be looked up
        // from.
        const QString deletedRow = *rowOfEvent(deletedId).id;
        hl::test::waitFor(f.service.deleteEvent(deletedId));
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.updated = 1, .deleted = 1}));

        const QString movedRow = *rowOfEvent(movedId).id;
        QCOMPARE(f.reminders.pendingReminderCount(movedRow), 1);
        const std::optional<QDateTime> rings = f.reminders.nextReminderTime(movedRow);
        QVERIFY(rings);
        // The reminder should ring 1800 seconds before the new start. The minute of tolerance
        // covers the milliseconds that Qt::ISODate drops from the time sent to Google.
        QVERIFY2(qAbs(rings->secsTo(later.addSecs(-1800))) < 60, qPrintable(rings->toString(Qt::ISODate)));
        QCOMPARE(f.reminders.pendingReminderCount(deletedRow), 0);
    }

    // With Google refusing or down, a delete on the page still deletes, says so, and tells in plain
    // words as a notice that Google Calendar was not updated, never that the delete failed; why Google
    // failed (an address, a status, an answer body) is for the log only.
    void thePageTellsAGoogleFailureAsANotice_data()
    {
        // The answer travels as an int, which a data column takes without registering the enum; it
        // is cast back where it is used.
        QTest::addColumn<int>("answer");
        QTest::newRow("refused") << int(hl::test::FakeGoogle::CalendarAnswer::Refuses);
        QTest::newRow("down") << int(hl::test::FakeGoogle::CalendarAnswer::Fails);
    }

    void thePageTellsAGoogleFailureAsANotice()
    {
        QFETCH(int, answer);
        MirrorFixture f;
        hl::GoogleCalendarService *service = &f.service;
        f.alice.providers().overrideWith(hl::googleCalendarServiceProvider, [service](hl::Ref &) {
            return std::shared_ptr<hl::GoogleCalendarService>(service, [](hl::GoogleCalendarService *) {});
        });
        // Created while Google still answers, so there is an event for the later delete to miss.
        // The start is taken from the wall clock because the page does not know the fixture's
        // time.
        const QString id =
            hl::test::waitFor(
                f.editor.create(f.rowOf(f.alice.userId(), QStringLiteral("dentist"),
                                        QDateTime::currentDateTime().addDays(1), std::nullopt, false),
                                std::chrono::seconds(600)))
                .id;
        hl::CalendarScreen screen(f.alice.providers());
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 1, 30000);
        f.google.setCalendarAnswer(hl::test::FakeGoogle::CalendarAnswer(answer));

        // Emits the pane's signal directly, so the test does not depend on where the entry is
        // drawn.
        Q_EMIT screen.currentPane().entryClicked(id);
        hl::AppointmentDetailsDialog *details = nullptr;
        // The assignment is part of the polled condition: the search is repeated until the dialog
        // exists, and details is set from then on.
        QTRY_VERIFY_WITH_TIMEOUT((details = screen.findChild<hl::AppointmentDetailsDialog *>()), 10000);
        details->deleteButton()->click();

        hl::MessageBar *bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (bar = screen.window()->findChild<hl::MessageBar *>(QStringLiteral("messageBar"))), 30000);
        QCOMPARE(bar->text(),
                 QStringLiteral("일정이 삭제되었습니다. Google Calendar에는 반영되지 않았습니다. "
                                "다음 동기화 때 다시 반영합니다."));
        // Done, but not everywhere: a warning, not a failure.
        QCOMPARE(bar->colour(), hl::noticeColour(hl::Severity::Warning));
        // The delete itself went through: the database no longer has the appointment, whatever
        // Google answered.
        QVERIFY(!hl::test::waitFor(f.aliceRows.getAppointment(id)));
    }

    // A drag Google refuses stays where the user put it: the next pass sends it to Google instead of
    // copying Google's older event over it, and one that Google refuses again waits for the pass after.
    void aMoveGoogleRefusedIsSentByALaterPass_data()
    {
        // The number includes the refusal of the move itself. With 1 the next pass succeeds; with
        // 2 that pass is refused as well and the one after it succeeds.
        QTest::addColumn<int>("refusals");
        QTest::newRow("taken by the next pass") << 1;
        QTest::newRow("refused by the next pass too") << 2;
    }

    void aMoveGoogleRefusedIsSentByALaterPass()
    {
        QFETCH(int, refusals);
        MirrorFixture f;
        const QString alice = f.alice.userId();
        // The appointment moves from 15:00 to 16:00 on the day after now, so the two sides can be
        // told apart by the hour.
        const QDateTime three(f.now.date().addDays(1), QTime(15, 0));
        const QString id = f.create(f.rowOf(alice, QStringLiteral("dentist"), three, std::nullopt, false));
        const QString eventId = *f.row(id).googleEventId;

        f.google.failNext("PATCH", refusals);
        const QDateTime four = three.addSecs(3600);
        const hl::AppointmentWrite moved = hl::test::waitFor(
            f.editor.move(f.row(id), four, four.addSecs(3600), alice, std::chrono::seconds(1800)));
        // The two sides now disagree: the row says 16:00 and the event still says 15:00. A plain
        // mirror pass would take the event's time.
        QVERIFY(moved.googleFailure);
        QCOMPARE(f.row(id).startTime, four);
        QCOMPARE(startOfEvent(f.google.event(eventId)), three);

        if (refusals > 1) {
            // Counted as unsent, with nothing updated: a change that still waits protects the row
            // from Google's older time.
            QCOMPARE(f.pass(), (GoogleMirrorCounts{.unsent = 1}));
            QCOMPARE(f.row(id).startTime, four);
            QCOMPARE(startOfEvent(f.google.event(eventId)), three);
        }
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.sent = 1}));
        QCOMPARE(f.row(id).startTime, four);
        QCOMPARE(startOfEvent(f.google.event(eventId)), four);
        // The mark has to be cleared once the change is sent, or later passes would keep sending
        // it.
        QVERIFY(!f.row(id).googleSyncPending);
        // A further pass finds both sides equal and has nothing to do.
        QCOMPARE(f.pass(), GoogleMirrorCounts{});
        QCOMPARE(f.row(id).startTime, four);
    }

    // A delete Google refuses is not undone: the next pass deletes the event instead of importing it
    // as an appointment again.
    void aDeleteGoogleRefusedIsSentByTheNextPass()
    {
        MirrorFixture f;
        const QString alice = f.alice.userId();
        const QString id =
            f.create(f.rowOf(alice, QStringLiteral("dentist"), f.now.addDays(1), std::nullopt, false));
        f.google.failNext("DELETE");
        // The delete succeeds here and fails only in Google, so the event is left without a row,
        // which is just what an event to be imported looks like.
        QVERIFY(hl::test::waitFor(f.editor.remove(f.row(id), alice)).googleFailure);
        QCOMPARE(f.google.events().size(), 1);

        // The delete counts as one change sent. An import would have shown up as inserted.
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.sent = 1}));
        QVERIFY(f.google.events().isEmpty());
        QVERIFY(f.rowsOf(f.alice).isEmpty());
        QCOMPARE(f.pass(), GoogleMirrorCounts{});
    }

    // An appointment made while Google was down gets its event from the next pass, once.
    void anAppointmentGoogleFailedToTakeGetsItsEventFromTheNextPass()
    {
        MirrorFixture f;
        f.google.setCalendarAnswer(hl::test::FakeGoogle::CalendarAnswer::Fails);
        // Calls the editor directly because the fixture's create() ends the run when Google fails.
        const hl::AppointmentWrite write = hl::test::waitFor(f.editor.create(
            f.rowOf(f.alice.userId(), QStringLiteral("dentist"), f.now.addDays(1), std::nullopt, false),
            std::chrono::seconds(1800)));
        QVERIFY(write.googleFailure);
        f.google.setCalendarAnswer(hl::test::FakeGoogle::CalendarAnswer::Works);

        QCOMPARE(f.pass(), (GoogleMirrorCounts{.sent = 1}));
        const AppointmentModel row = f.row(write.id);
        // The pass stores the new event's id in the row. Without that link the next pass would
        // take the event for an unknown one and import it beside the appointment.
        QVERIFY(row.googleEventId);
        QVERIFY(!row.importedFromGoogle);
        // One event after the sending pass, and below no change and one row after another: the
        // event was neither sent twice nor imported.
        QCOMPARE(f.google.events().size(), 1);
        QCOMPARE(f.google.event(*row.googleEventId).value(QStringLiteral("summary")).toString(),
                 QStringLiteral("dentist"));
        QCOMPARE(f.pass(), GoogleMirrorCounts{});
        QCOMPARE(f.rowsOf(f.alice).size(), 1);
    }

    // A participant's move never reaches the creator's Google calendar from the participant's app:
    // the creator's next pass sends it there instead of undoing it.
    void aParticipantsMoveIsSentByTheCreatorsPass()
    {
        MirrorFixture f;
        const QString alice = f.alice.userId();
        const QString bob = f.bob.userId();
        AppointmentModel draft =
            f.rowOf(alice, QStringLiteral("review"), f.now.addDays(1), std::nullopt, false);
        // Bob has to be among the partners to read and move alice's appointment through his own
        // client.
        draft.partnerId = {alice, bob};
        const QString id = f.create(draft);
        const QString eventId = *f.row(id).googleEventId;

        // Bob gets reminders and an editor of his own, as in a separate app. The null Google
        // service means that his move can only reach the database.
        hl::NotificationService bobReminders(std::make_shared<hl::test::RecordingDesktopNotifier>());
        hl::AppointmentEditor bobEditor(f.bobRows, bobReminders, nullptr);
        const std::optional<AppointmentModel> seen = hl::test::waitFor(f.bobRows.getAppointment(id));
        QVERIFY(seen);
        const QDateTime later = draft.startTime.addSecs(7200);
        hl::test::waitFor(bobEditor.move(*seen, later, later.addSecs(3600), bob, std::chrono::seconds(1800)));

        // Sent and not updated: the pass recognises the row as the newer side although another
        // user changed it.
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.sent = 1}));
        QCOMPARE(f.row(id).startTime, later);
        QCOMPARE(startOfEvent(f.google.event(eventId)), later);
        QCOMPARE(f.pass(), GoogleMirrorCounts{});
    }

    // A move made in Google takes the waiting reminder along with the lead time the user chose.
    void aMirroredMoveKeepsTheReminderLead()
    {
        MirrorFixture f;
        f.now = QDateTime::currentDateTime();
        // 600 seconds differ from create()'s default of 1800 on purpose. A reminder set anew with
        // 1800 would ring 20 minutes off, far beyond the tolerance of a minute below.
        const QString id = f.create(
            f.rowOf(f.alice.userId(), QStringLiteral("dentist"), f.now.addDays(1), std::nullopt, false),
            std::chrono::seconds(600));
        const QString eventId = *f.row(id).googleEventId;
        QCOMPARE(f.reminders.pendingReminderCount(id), 1);

        const QDateTime later = f.row(id).startTime.addDays(2);
        f.google.setEventProperty(eventId, QStringLiteral("start"),
                                  QJsonObject{{QStringLiteral("dateTime"), later.toString(Qt::ISODate)}});
        f.google.setEventProperty(
            eventId, QStringLiteral("end"),
            QJsonObject{{QStringLiteral("dateTime"), later.addSecs(3600).toString(Qt::ISODate)}});
        QCOMPARE(f.pass(), (GoogleMirrorCounts{.updated = 1}));

        QCOMPARE(f.reminders.pendingReminderCount(id), 1);
        // The new ringing time is two days later and still 600 seconds before the start. The count
        // of one above shows that the old reminder did not stay beside it.
        const std::optional<QDateTime> rings = f.reminders.nextReminderTime(id);
        QVERIFY(rings);
        QVERIFY2(qAbs(rings->secsTo(later.addSecs(-600))) < 60, qPrintable(rings->toString(Qt::ISODate)));
    }

    // The whole road on the page: a drag Google refuses is stored and told in plain words; when the
    // page comes back, the pass sends it, the row stays where the user put it, and the page tells that
    // Google took it, or that it still waits.
    void thePageSendsARefusedMoveWhenItComesBack_data()
    {
        // As in the test without a page, the number includes the refusal of the drag itself: 1
        // lets the pass on return succeed, 2 makes it fail once more.
        QTest::addColumn<int>("refusals");
        QTest::addColumn<QString>("told");
        QTest::newRow("taken") << 1
                               << QStringLiteral(
                                      "Google Calendar에 반영되지 않았던 변경 1건을 반영했습니다.");
        QTest::newRow("refused again")
            << 2
            << QStringLiteral(
                   "Google Calendar에 변경 1건을 아직 반영하지 못했습니다. 다음 동기화 때 다시 반영합니다.");
    }

    void thePageSendsARefusedMoveWhenItComesBack()
    {
        QFETCH(int, refusals);
        QFETCH(QString, told);
        MirrorFixture f;
        f.enableInProfile();
        hl::GoogleCalendarService *service = &f.service;
        f.alice.providers().overrideWith(hl::googleCalendarServiceProvider, [service](hl::Ref &) {
            return std::shared_ptr<hl::GoogleCalendarService>(service, [](hl::GoogleCalendarService *) {});
        });
        // The page arms reminders through the providers' notification service, which is not the
        // fixture's own, so it needs its recorder as well.
        f.alice.providers()
            .read(hl::notificationServiceProvider)
            ->setNotifier(std::make_shared<hl::test::RecordingDesktopNotifier>());
        // The page builds its mirror from the providers and does not get the fixture's clock, so
        // the times come from the real date.
        const QDateTime three(QDate::currentDate().addDays(1), QTime(15, 0));
        const QString id =
            f.create(f.rowOf(f.alice.userId(), QStringLiteral("dentist"), three, std::nullopt, false));
        const QString eventId = *f.row(id).googleEventId;
        hl::CalendarScreen screen(f.alice.providers());
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen.entriesModel().rowCount(), 1, 30000);
        const std::shared_ptr<hl::GoogleMirror> mirror = f.alice.providers().read(hl::googleMirrorProvider);
        // The opening pass must have listed and come to rest before the failures are set up, so
        // that the PATCH of the drag is the first to meet them and the next showing starts its own
        // pass.
        QTRY_COMPARE_WITH_TIMEOUT(f.listings(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!mirror->isRunning() && !screen.viewModel()->mirrorTrigger().isWindowOpen(),
                                 10000);

        f.google.failNext("PATCH", refusals);
        const QDateTime four = three.addSecs(3600);
        hl::test::waitFor(screen.viewModel()->move(id, four, four.addSecs(3600)), 30000);
        // The row is stored, so the page speaks only of Google. This text also has to be on screen
        // before the page is hidden, to tell it from the pass's own notice later.
        QTRY_COMPARE(
            shownNotice(screen),
            QStringLiteral("Google Calendar에는 반영되지 않았습니다. 다음 동기화 때 다시 반영합니다."));
        QCOMPARE(f.row(id).startTime, four);

        screen.hide();
        screen.show();
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(screen), told, 30000);
        QVERIFY2(!looksTechnical(shownNotice(screen)), qPrintable(shownNotice(screen)));
        // The notice alone does not prove the page is at rest. Waiting for the mirror and the
        // throttle keeps a late pass from changing the row between the checks below.
        QTRY_VERIFY_WITH_TIMEOUT(!mirror->isRunning() && !screen.viewModel()->mirrorTrigger().isWindowOpen(),
                                 10000);
        QCOMPARE(f.row(id).startTime, four);
        QTRY_COMPARE(screen.viewModel()->storedRow(id)->startTime, four);
        // With two refusals the event still stands at 15:00 while the row says 16:00; with one,
        // both say 16:00.
        QCOMPARE(startOfEvent(f.google.event(eventId)), refusals > 1 ? three : four);
    }

    // A pass Google cannot answer reads as a failure on the page, in the product's words, never as
    // an ordinary message; why it failed is for the log.
    void aFailedPassShowsAsAFailure()
    {
        MirrorFixture f;
        f.enableInProfile();
        hl::GoogleCalendarService *service = &f.service;
        f.alice.providers().overrideWith(hl::googleCalendarServiceProvider, [service](hl::Ref &) {
            return std::shared_ptr<hl::GoogleCalendarService>(service, [](hl::GoogleCalendarService *) {});
        });
        // Set before the screen exists, so it is the pass made on opening that fails. The sign-in
        // of the fixture is already over and not affected.
        f.google.setCalendarAnswer(hl::test::FakeGoogle::CalendarAnswer::Fails);
        hl::CalendarScreen screen(f.alice.providers());
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.show();
        hl::MessageBar *bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (bar = screen.window()->findChild<hl::MessageBar *>(QStringLiteral("messageBar"))), 30000);
        // Compared with the shared notice function, so the test follows its wording; the colour is
        // what sets a failure apart from an ordinary message.
        QCOMPARE(bar->text(), hl::googleMirrorFailureNotice().text);
        QCOMPARE(bar->colour(), hl::noticeColour(hl::Severity::Failure));
    }

    // A start while a pass runs is turned away, so two passes never insert the same event twice.
    void runsOnePassAtATime()
    {
        MirrorFixture f;
        for (int i = 0; i < 20; ++i)
            f.addEvent(QStringLiteral("event %1").arg(i), i);
        // A QCoro task starts running when it is called, not when it is awaited, so the mirror
        // already reports running on the next line.
        QCoro::Task<std::optional<GoogleMirrorCounts>> first = f.mirror.mirror(f.alice.userId());
        QVERIFY(f.mirror.isRunning());
        QCOMPARE(hl::test::waitFor(f.mirror.mirror(f.alice.userId())), std::nullopt);
        const std::optional<GoogleMirrorCounts> counts = hl::test::waitFor(std::move(first), 60000);
        // The total stays at 20 even though a second pass was asked for meanwhile: a further round
        // finds the events already stored and adds nothing.
        QCOMPARE(counts, (GoogleMirrorCounts{.inserted = 20}));
        QVERIFY(!f.mirror.isRunning());
        QCOMPARE(f.rowsOf(f.alice).size(), 20);
    }
};

HL_REGISTER_TEST(TestGoogleMirror);
#include "tst_google_mirror.moc"
