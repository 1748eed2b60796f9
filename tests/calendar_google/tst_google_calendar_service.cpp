/*
 * Drives a GoogleCalendarService through sign-in, reconnection, event calls and sign-out against a
 * fake Google and the local backend. Fixture wires the service to both and plays the browser: the
 * service hands its consent URL to the openBrowser callback, visit() picks an answer according to
 * the Browser value, and get() sends that answer to the service's loopback listener and records
 * the page that comes back. Tests then compare the service's result with the tokens in the secret
 * store and the requests the fake has seen. The listener's port is chosen at run time, so it can
 * be read from the consent URL only after the sign-in has opened it.
 */
#include "base/error/app_exception.h"
#include "base/secrets/memory_secret_store.h"
#include "features/calendar/services/google_calendar_service.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/google/fake_google.h"
#include "support/test_registry.h"

#include <QHostInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

#include <memory>

using hl::GoogleCalendarService;
using hl::GoogleEventFields;
using hl::MemorySecretStore;
using hl::test::FakeGoogle;
using hl::test::SignedInUser;

namespace {

const QString clientId = QStringLiteral("client-1.apps.example");
const QString clientSecret = QStringLiteral("client-secret-from-the-backend");

// What the browser does with the consent page.
enum class Browser {
    // Each value selects one branch of Fixture::visit(). ForeignState, AsksOtherPath and
    // NeverComesBack send nothing that ends the sign-in, so such a test either waits for the
    // sign-in limit or cancels.
    Agrees,
    ForeignState,
    ForeignStateThenAgrees,
    Refuses,
    ComesBackEmpty,
    AsksOtherPath,
    NeverComesBack
};

// Reads the state back out of a consent URL so that a simulated refusal or empty answer can carry
// the right one. A URL without a state gives an empty string.
QString stateOf(const QUrl &url)
{
    return QUrlQuery(url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
}

// Replaces the whole query of the URL with the given pairs; whatever query it had is lost.
QUrl withQuery(QUrl url, const QList<std::pair<QString, QString>> &items)
{
    QUrlQuery query;
    // Values are percent-encoded before they go in, so "4/forged" travels as "4%2Fforged" and a
    // separator inside a value could not split it. Names are added as they are, so they must be
    // plain text.
    for (const auto &[name, value] : items)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url;
}

// One signed-in user with a secret store, a fake Google and the service under test. The service's
// callback captures this object, so a Fixture must stay where it was built for as long as a
// sign-in can run.
class Fixture
{
public:
    // Port 0 lets the system pick a free redirect port, so runs do not collide on a fixed one.
    // Tests that expect a timeout pass a short limit instead of waiting out the default 20
    // seconds.
    explicit Fixture(Browser browser = Browser::Agrees,
                     std::chrono::milliseconds signInLimit = std::chrono::seconds(20))
        : user(QStringLiteral("calendar@example.com"))
        , store(std::make_shared<MemorySecretStore>())
        , google(clientId, clientSecret)
        , service(user.client().functions(), store, google.endpoints(), clientId,
                  {.redirectPort = 0,
                   .signInLimit = signInLimit,
                   .openBrowser = [this, browser](const QUrl &url) {
                       // The URL is kept before the visit because redirectPort() and many checks
                       // read it. The visit only queues network requests and returns; their
                       // answers arrive later through the event loop, while the service is already
                       // waiting for them.
                       authorization = url;
                       visit(browser, url);
                   }})
    {
        // The backend must hold the secret before a sign-in starts, since the service is given
        // only the client id and gets the secret through the backend's functions.
        hl::test::setBackendKey(QStringLiteral("google-client-secret"), clientSecret);
    }

    // The keys live outside the fixture, so they are cleared here to keep them from reaching the
    // next test.
    ~Fixture() { hl::test::clearBackendKeys(); }

    // Turns a Browser value into the request a browser would make to the redirect address. The
    // consent step runs for all values, because its answer supplies the redirect address along
    // with a genuine code and state.
    void visit(Browser browser, const QUrl &url)
    {
        const QUrl back = google.consent(url);
        const QUrl redirect = back.adjusted(QUrl::RemoveQuery);
        switch (browser) {
        case Browser::Agrees:
            return get(back);
        case Browser::ForeignState:
            return get(withQuery(redirect, {{QStringLiteral("code"), QStringLiteral("4/forged")},
                                            {QStringLiteral("state"), QStringLiteral("someone-else")}}));
        case Browser::ForeignStateThenAgrees: {
            // Another local program knocks first; the user's browser comes back after it.
            QNetworkReply *knock = network.get(QNetworkRequest(
                withQuery(redirect, {{QStringLiteral("code"), QStringLiteral("4/forged")},
                                     {QStringLiteral("state"), QStringLiteral("someone-else")}})));
            // The genuine answer is sent only once the knock has been answered. This fixes the
            // order, so a test that sees the sign-in succeed knows that the foreign request was
            // handled first and that knockStatus is already set.
            QObject::connect(knock, &QNetworkReply::finished, knock, [this, knock, back] {
                knockStatus = knock->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                knock->deleteLater();
                get(back);
            });
            return;
        }
        case Browser::Refuses:
            // A refusal carries the right state and an error in place of the code. With a foreign
            // state it would be turned away like ForeignState and would not end the sign-in.
            return get(withQuery(redirect, {{QStringLiteral("error"), QStringLiteral("access_denied")},
                                            {QStringLiteral("state"), stateOf(url)}}));
        case Browser::ComesBackEmpty:
            return get(withQuery(redirect, {{QStringLiteral("state"), stateOf(url)}}));
        case Browser::AsksOtherPath: {
            // Port, code and state stay genuine and only the path differs, so a refusal of this
            // request can come from nothing but the path.
            QUrl other = back;
            other.setPath(QStringLiteral("/favicon.ico"));
            return get(other);
        }
        case Browser::NeverComesBack:
            return;
        }
    }

    // Sends the browser's request without waiting for it. The status and page are filled in when
    // the reply finishes, which may be after the sign-in itself has ended, so tests poll
    // browserStatus before they read browserPage.
    void get(const QUrl &url)
    {
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            // The status is 0 when no HTTP answer came at all, for example after a refused
            // connection, which keeps that case apart from a 400 or 404.
            browserStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            browserPage = reply->readAll();
            reply->deleteLater();
        });
    }

    // Reduces the result to success or failure. Tests that care how the sign-in ended call the
    // service directly and compare the outcome. The wait is longer than the default sign-in limit,
    // so the service's own timeout is reported first.
    bool signIn() { return bool(hl::test::waitFor(service.signInWithGoogle(), 30000)); }

    std::optional<QString> stored(const QString &name) { return hl::test::waitFor(store->read(name)); }

    // Takes the port out of the redirect_uri inside the consent URL. Call it only after the
    // consent page was opened: before that the URL is empty, QUrl::port() gives -1, and the
    // conversion turns it into 65535.
    quint16 redirectPort() const
    {
        return QUrl(QUrlQuery(authorization)
                        .queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded))
            .port();
    }

    SignedInUser user;
    std::shared_ptr<MemorySecretStore> store;
    FakeGoogle google;
    // Declared before the service, as are the other members the openBrowser callback uses. Members
    // are destroyed in reverse order, so the service goes first and its callback cannot outlive
    // what it refers to.
    QNetworkAccessManager network;
    QUrl authorization;
    int browserStatus = 0;
    int knockStatus = 0;
    QByteArray browserPage;
    GoogleCalendarService service;
};

bool portIsFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

// Lets an Outcome be stored in a QVariant, which is how Qt Test carries the values of a data
// column to QFETCH.
Q_DECLARE_METATYPE(hl::GoogleSignIn::Outcome)

// The Google account link against loopback fakes of Google's token endpoint and Calendar API, with the
// client secret handed out by the local backend's function.
class GoogleCalendarServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row. The local backend is
    // one shared instance, so without the reset a test would start with what the previous one left
    // there.
    void init() { hl::test::LocalBackend::instance().reset(); }

    void signInTradesTheCodeAndKeepsTheTokens()
    {
        Fixture fixture;
        QVERIFY(fixture.signIn());
        QVERIFY(fixture.service.isConnected());

        const QUrlQuery asked(fixture.authorization);
        QCOMPARE(fixture.authorization.path(), QStringLiteral("/o/oauth2/v2/auth"));
        QCOMPARE(asked.queryItemValue(QStringLiteral("client_id")), clientId);
        QCOMPARE(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
                 QStringLiteral("http://127.0.0.1:%1/").arg(fixture.redirectPort()));
        QCOMPARE(asked.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        QCOMPARE(asked.queryItemValue(QStringLiteral("access_type")), QStringLiteral("offline"));
        QVERIFY(stateOf(fixture.authorization).size() >= 43);

        // The sign-in can finish before the browser has read its page, so the status is polled.
        // The page needs no polling of its own, because the same handler fills it right after the
        // status.
        QTRY_COMPARE(fixture.browserStatus, 200);
        QCOMPARE(fixture.browserPage, QByteArray("Authentication successful! You can close this window."));
        QCOMPARE(fixture.stored(GoogleCalendarService::accessTokenKey),
                 std::optional<QString>(QStringLiteral("access-1")));
        QCOMPARE(hl::test::waitFor(fixture.service.getRefreshToken()),
                 std::optional<QString>(QStringLiteral("refresh-1")));
        QCOMPARE(fixture.stored(GoogleCalendarService::expiresInKey),
                 std::optional<QString>(QStringLiteral("3599")));
        // The listener must be gone once the sign-in has ended, or the port would stay taken while
        // the app runs.
        QVERIFY(portIsFree(fixture.redirectPort()));
    }

    // The sign-in says how it ended, so the page can tell the user what to do about it.
    void aBrowserAnswerThatIsNotACodeForThisSignInFails_data()
    {
        using Outcome = hl::GoogleSignIn::Outcome;
        // The browser's behaviour travels as an int and is cast back in the test, so the local
        // Browser enum needs no metatype declaration.
        QTest::addColumn<int>("browser");
        QTest::addColumn<int>("browserStatus");
        QTest::addColumn<Outcome>("outcome");
        // The forged answer is turned away and the wait goes on until its limit.
        QTest::newRow("another sign-in's state") << int(Browser::ForeignState) << 400 << Outcome::TimedOut;
        QTest::newRow("consent refused") << int(Browser::Refuses) << 400 << Outcome::Denied;
        QTest::newRow("neither code nor error") << int(Browser::ComesBackEmpty) << 400 << Outcome::Failed;
        // The browser's other request is refused and the wait goes on until its limit.
        QTest::newRow("another path, then nothing")
            << int(Browser::AsksOtherPath) << 404 << Outcome::TimedOut;
    }

    void aBrowserAnswerThatIsNotACodeForThisSignInFails()
    {
        QFETCH(int, browser);
        QFETCH(int, browserStatus);
        QFETCH(hl::GoogleSignIn::Outcome, outcome);
        // Two of the rows end only when the limit runs out, so it is cut to 1.5 seconds. The other
        // two end as soon as the browser's answer arrives.
        Fixture fixture(Browser(browser), std::chrono::milliseconds(1500));
        QCOMPARE(hl::test::waitFor(fixture.service.signInWithGoogle(), 30000).outcome, outcome);
        QVERIFY(!fixture.service.isConnected());
        QTRY_COMPARE(fixture.browserStatus, browserStatus);
        QVERIFY(!fixture.browserPage.contains("successful"));
        // None of these answers may lead to a code exchange, not even the forged one that does
        // carry a code.
        QCOMPARE(fixture.google.tokenRequests(QStringLiteral("authorization_code")), 0);
        QVERIFY(portIsFree(fixture.redirectPort()));
    }

    // Every address the redirect's host stands for reaches the listener, so no browser, whichever
    // loopback it tries first, knocks on a port nobody listens on.
    void theRedirectReachesTheListenerAtEveryAddressOfItsHost()
    {
        // A browser that never returns keeps the listener open while the test connects to it by
        // hand. The sign-in task is started first and awaited only at the end.
        Fixture fixture(Browser::NeverComesBack);
        auto signIn = fixture.service.signInWithGoogle();
        QTRY_VERIFY(!fixture.authorization.isEmpty());
        const QUrl redirect(QUrlQuery(fixture.authorization)
                                .queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        const QHostInfo host = QHostInfo::fromName(redirect.host());
        QVERIFY(!host.addresses().isEmpty());
        for (const QHostAddress &address : host.addresses()) {
            QTcpSocket socket;
            socket.connectToHost(address, quint16(redirect.port()));
            QVERIFY2(socket.waitForConnected(5000), qPrintable(address.toString()));
        }
        // The sign-in would otherwise wait for its limit. Cancelling ends it, and the task is then
        // awaited so that nothing is still running when the fixture goes away.
        fixture.service.cancelSignIn();
        QVERIFY(!hl::test::waitFor(std::move(signIn)));
    }

    // A request that does not carry this sign-in's state is turned away and the sign-in waits on, so
    // no other local program can end it by knocking first.
    void aForeignKnockDoesNotEndTheSignIn()
    {
        Fixture fixture(Browser::ForeignStateThenAgrees);
        QVERIFY(fixture.signIn());
        QVERIFY(fixture.service.isConnected());
        QCOMPARE(fixture.knockStatus, 400);
        QTRY_COMPARE(fixture.browserStatus, 200);
        // Two requests carried a code, but only the genuine one may be traded at the token
        // endpoint.
        QCOMPARE(fixture.google.tokenRequests(QStringLiteral("authorization_code")), 1);
    }

    void aCancelledSignInFreesThePort()
    {
        Fixture fixture(Browser::NeverComesBack);
        auto signIn = fixture.service.signInWithGoogle();
        QTRY_VERIFY(!fixture.authorization.isEmpty());
        // Shows that the port really was held during the sign-in; otherwise the check after the
        // cancel would prove nothing.
        QVERIFY(!portIsFree(fixture.redirectPort()));
        fixture.service.cancelSignIn();
        QCOMPARE(hl::test::waitFor(std::move(signIn)).outcome, hl::GoogleSignIn::Outcome::Cancelled);
        QVERIFY(portIsFree(fixture.redirectPort()));
    }

    void noClientSecretMeansNoTokenRequest()
    {
        Fixture fixture;
        // The fixture's constructor has just stored the secret, so it is taken away again here.
        // Both ways to a connection, a new sign-in and a stored refresh token, then have to stop
        // before the token endpoint.
        hl::test::clearBackendKeys();
        QCOMPARE(hl::test::waitFor(fixture.service.signInWithGoogle(), 30000).outcome,
                 hl::GoogleSignIn::Outcome::Unavailable);
        QVERIFY(
            !hl::test::waitFor(fixture.service.initializeFromStoredCredentials(QStringLiteral("refresh-1"))));
        QCOMPARE(fixture.google.tokenRequests(QStringLiteral("authorization_code")), 0);
        QCOMPARE(fixture.google.tokenRequests(QStringLiteral("refresh_token")), 0);
    }

    void aTokenAnswerWithoutRefreshTokenRemovesTheStoredOne()
    {
        Fixture fixture;
        // An older refresh token is planted before the sign-in. If it survived a token answer that
        // brings none, a later reconnection could use a token that does not belong to the current
        // sign-in.
        hl::test::waitFor(
            fixture.store->write(GoogleCalendarService::refreshTokenKey, QStringLiteral("older")));
        fixture.google.omitRefreshTokens();
        QVERIFY(fixture.signIn());
        QVERIFY(fixture.service.isConnected());
        QCOMPARE(hl::test::waitFor(fixture.service.getRefreshToken()), std::nullopt);
    }

    void reconnectionTakesAStoredRefreshToken()
    {
        Fixture fixture;
        QVERIFY(fixture.signIn());
        const QString refreshToken = *hl::test::waitFor(fixture.service.getRefreshToken());

        // A second service on the same store and the same fake stands in for a later start of the
        // app. It gets no openBrowser callback, because reconnecting with a refresh token shows no
        // consent page.
        GoogleCalendarService later(fixture.user.client().functions(), fixture.store,
                                    fixture.google.endpoints(), clientId, {.redirectPort = 0});
        // The bad token is tried first, to show that a failed attempt leaves the service
        // unconnected and does not spoil the next one.
        QVERIFY(!hl::test::waitFor(later.initializeFromStoredCredentials(QStringLiteral("revoked"))));
        QVERIFY(!later.isConnected());
        QVERIFY(hl::test::waitFor(later.initializeFromStoredCredentials(refreshToken)));
        QVERIFY(later.isConnected());
        fixture.google.addEvent(QStringLiteral("회의"), QDateTime::currentDateTimeUtc(),
                                QDateTime::currentDateTimeUtc().addSecs(3600));
        QCOMPARE(hl::test::waitFor(later.listEvents()).size(), 1);
    }

    void eventCallsBeforeAConnectionSendNothing()
    {
        Fixture fixture;
        const GoogleEventFields fields{.summary = QStringLiteral("x"),
                                       .start = QDateTime::currentDateTime(),
                                       .end = QDateTime::currentDateTime().addSecs(60)};
        // True only when the task throws an AppException with exactly this message. A task that
        // completes, or fails with another message, gives false, so a network error cannot pass
        // for the missing connection.
        const auto failsUnconnected = [](auto &&task) {
            try {
                hl::test::waitFor(std::move(task));
            } catch (const hl::AppException &error) {
                return error.message() == u"Not connected to Google Calendar";
            }
            return false;
        };
        QVERIFY(failsUnconnected(fixture.service.listEvents()));
        QVERIFY(failsUnconnected(fixture.service.insertEvent(fields)));
        QVERIFY(failsUnconnected(fixture.service.updateEvent(QStringLiteral("ev1"), fields)));
        QVERIFY(failsUnconnected(fixture.service.deleteEvent(QStringLiteral("ev1"))));
        // No sign-in ran in this test, so the fake's record must be completely empty.
        QVERIFY(fixture.google.server().requests().isEmpty());
    }

    void everyPageOfTheWindowIsListed()
    {
        Fixture fixture;
        QVERIFY(fixture.signIn());
        fixture.google.setPageSize(1000);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Starts run backwards: e0 begins 2500 hours from now, about 104 days, and e2499 begins in
        // one hour. The list must therefore come back in reverse order of insertion, which shows
        // that it is sorted by start time.
        for (int i = 0; i < 2500; ++i)
            fixture.google.addEvent(QStringLiteral("e%1").arg(i), now.addSecs(3600 * (2500 - i)),
                                    now.addSecs(3600 * (2500 - i) + 1800));
        // One event 90 days back and one 200 days ahead lie outside the listed window, so the
        // count must stay at 2500.
        fixture.google.addEvent(QStringLiteral("too old"), now.addDays(-90), now.addDays(-89));
        fixture.google.addEvent(QStringLiteral("too far"), now.addDays(200), now.addDays(201));

        const QList<QJsonObject> events = hl::test::waitFor(fixture.service.listEvents());
        QCOMPARE(events.size(), 2500);
        QCOMPARE(events.first().value(QStringLiteral("summary")).toString(), QStringLiteral("e2499"));
        QCOMPARE(events.last().value(QStringLiteral("summary")).toString(), QStringLiteral("e0"));
        int listRequests = 0;
        for (const auto &request : fixture.google.server().requests())
            listRequests += request.method == "GET" ? 1 : 0;
        // With 1000 events a page, 2500 events need pages of 1000, 1000 and 500. Counting only GET
        // requests leaves out the sign-in's token request.
        QCOMPARE(listRequests, 3);
    }

    void anEndedAccessTokenIsRenewedOnceAndTheCallSentAgain()
    {
        Fixture fixture;
        QVERIFY(fixture.signIn());
        // The service still holds access-1 and learns that it has ended only from Google's answer
        // to the insert. The caller sees none of this and simply gets the new event's id.
        fixture.google.expireAccessTokens();
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(1);
        const QString id =
            hl::test::waitFor(fixture.service.insertEvent({.summary = QStringLiteral("치과"),
                                                           .start = start,
                                                           .end = start.addSecs(1800),
                                                           .location = QStringLiteral("역삼")}));
        QCOMPARE(fixture.google.event(id).value(QStringLiteral("summary")).toString(),
                 QStringLiteral("치과"));
        QCOMPARE(fixture.google.tokenRequests(QStringLiteral("refresh_token")), 1);
        QCOMPARE(fixture.stored(GoogleCalendarService::accessTokenKey),
                 std::optional<QString>(QStringLiteral("access-2")));
        // The renewed token serves the next call without another renewal.
        QCOMPARE(hl::test::waitFor(fixture.service.listEvents()).size(), 1);
        QCOMPARE(fixture.google.tokenRequests(QStringLiteral("refresh_token")), 1);
    }

    void anEditChangesOnlyTheFiveFields()
    {
        Fixture fixture;
        QVERIFY(fixture.signIn());
        // Whole seconds: the times travel as ISO 8601 without fractions.
        QDateTime start = QDateTime::currentDateTimeUtc().addDays(2);
        // Without this the milliseconds of the current time would be lost on the way, and the
        // comparison of the start at the end would fail.
        start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
        const QString id = hl::test::waitFor(fixture.service.insertEvent(
            {.summary = QStringLiteral("독서 모임"), .start = start, .end = start.addSecs(3600)}));
        // What the app does not write (a colour chosen in Google) stays.
        fixture.google.setEventProperty(id, QStringLiteral("colorId"), QStringLiteral("5"));
        hl::test::waitFor(fixture.service.updateEvent(id, {.summary = QStringLiteral("독서 모임 (장소 변경)"),
                                                           .start = start.addSecs(1800),
                                                           .end = start.addSecs(5400),
                                                           .description = QStringLiteral("3장까지"),
                                                           .location = QStringLiteral("도서관")}));
        // The fake's record shows what was really sent. The body of the PATCH must name the five
        // fields and nothing else, because a property that is named could overwrite what Google
        // holds.
        const auto &requests = fixture.google.server().requests();
        const auto edit = std::find_if(requests.cbegin(), requests.cend(),
                                       [](const auto &request) { return request.method == "PATCH"; });
        QVERIFY(edit != requests.cend());
        QCOMPARE(sortedKeys(edit->json()), QStringList({QStringLiteral("description"), QStringLiteral("end"),
                                                        QStringLiteral("location"), QStringLiteral("start"),
                                                        QStringLiteral("summary")}));
        QCOMPARE(fixture.google.event(id).value(QStringLiteral("location")).toString(),
                 QStringLiteral("도서관"));
        QCOMPARE(fixture.google.event(id).value(QStringLiteral("colorId")).toString(), QStringLiteral("5"));
        QCOMPARE(QDateTime::fromString(fixture.google.event(id)
                                           .value(QStringLiteral("start"))
                                           .toObject()
                                           .value(QStringLiteral("dateTime"))
                                           .toString(),
                                       Qt::ISODate),
                 start.addSecs(1800));
    }

    void deletingRemovesThatEventAndAMissingOneFails()
    {
        Fixture fixture;
        QVERIFY(fixture.signIn());
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(3);
        const QString kept = fixture.google.addEvent(QStringLiteral("남김"), start, start.addSecs(60));
        const QString gone = fixture.google.addEvent(QStringLiteral("지움"), start, start.addSecs(60));
        hl::test::waitFor(fixture.service.deleteEvent(gone));
        QVERIFY(fixture.google.event(gone).isEmpty());
        QVERIFY(!fixture.google.event(kept).isEmpty());
        // The event is already gone, so a second delete and an update must both fail rather than
        // pass silently.
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(fixture.service.deleteEvent(gone)));
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(fixture.service.updateEvent(
                                     gone, {.summary = QStringLiteral("x"), .start = start, .end = start})));
        // Only the kept event is left, so the failed update did not create the missing one anew.
        QCOMPARE(fixture.google.events().size(), 1);
    }

    void signingOutForgetsTheConnectionAndTheTokens()
    {
        Fixture fixture;
        QVERIFY(fixture.signIn());
        // After the sign-out both places are checked: the service's own state, and the store,
        // where a leftover token would allow a reconnection.
        hl::test::waitFor(fixture.service.signOut());
        QVERIFY(!fixture.service.isConnected());
        QVERIFY(!fixture.store->contains(GoogleCalendarService::accessTokenKey));
        QVERIFY(!fixture.store->contains(GoogleCalendarService::refreshTokenKey));
        QVERIFY(!fixture.store->contains(GoogleCalendarService::expiresInKey));
    }
};

HL_REGISTER_TEST(GoogleCalendarServiceTest);
#include "tst_google_calendar_service.moc"
