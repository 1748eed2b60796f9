/*
 * Checks how a session is read from the auth server's JSON and when a refresh or a retry is due,
 * all without a server. Tests of parsing start from the complete answer that sessionJson() builds
 * and change or remove one part, so a failing row points at that part. A test function with a
 * matching _data() function runs once for each row added there, and QFETCH finds the columns by
 * name, so names and types must agree on both sides.
 */
#include "backend/auth/auth_exception.h"
#include "backend/auth/refresh_schedule.h"
#include "backend/auth/session.h"
#include "support/test_registry.h"
#include "unsigned_token.h"

#include <QJsonDocument>
#include <QTest>

namespace {

using namespace std::chrono_literals;

QJsonObject user()
{
    return {{QStringLiteral("id"), QStringLiteral("6f1c0d9e-2b1a-4c55-9a43-1f7b6c7a0e11")},
            {QStringLiteral("email"), QStringLiteral("하늘@example.com")},
            {QStringLiteral("user_metadata"), QJsonObject{{QStringLiteral("name"), QStringLiteral("하늘")}}}};
}

// Has `expires_in` but no `expires_at`. Tests that need the latter insert it, and one that wants
// no expiry at all has to remove the former and pass a token that carries no claim.
QJsonObject sessionJson(const QString &accessToken)
{
    return {{QStringLiteral("access_token"), accessToken},
            {QStringLiteral("token_type"), QStringLiteral("bearer")},
            {QStringLiteral("expires_in"), 3600},
            {QStringLiteral("refresh_token"), QStringLiteral("r1")},
            {QStringLiteral("user"), user()}};
}

} // namespace

class AuthSessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void expiryComesFromTheTokenFirst_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<qint64>("expiresAt");

        // The token's own claim wins over what the answer says, as the server enforces the claim.
        QJsonObject both = sessionJson(unsignedTokenExpiringAt(2000000000));
        // All three sources are present now: the claim 2000000000, `expires_at` 1900000000 and
        // `expires_in` 3600. Only the claim gives the expected value.
        both.insert(QStringLiteral("expires_at"), 1900000000);
        QTest::addRow("exp claim over expires_at") << both << qint64(2000000000);

        // This token has no payload to read. `expires_in` is still there, so the row also shows
        // that `expires_at` goes before it.
        QJsonObject opaque = sessionJson(QStringLiteral("not-a-jwt"));
        opaque.insert(QStringLiteral("expires_at"), 1900000000);
        QTest::addRow("expires_at when the token is opaque") << opaque << qint64(1900000000);
    }
    void expiryComesFromTheTokenFirst()
    {
        QFETCH(QJsonObject, json);
        QFETCH(qint64, expiresAt);
        QCOMPARE(hl::backend::Session::fromJson(json).expiresAt().toSecsSinceEpoch(), expiresAt);
    }

    void expiryFallsBackToExpiresIn()
    {
        // Read before parsing, because the expiry is counted from the clock at that moment. The
        // check is a lower bound, so a second that passes in between does no harm.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const auto session = hl::backend::Session::fromJson(sessionJson(QStringLiteral("opaque")));
        QVERIFY(session.expiresAt().toSecsSinceEpoch() >= before + 3600);
    }

    void refusesWhatIsNotASession_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QJsonObject noRefresh = sessionJson(unsignedTokenExpiringAt(2000000000));
        noRefresh.remove(QStringLiteral("refresh_token"));
        QTest::addRow("no refresh token") << noRefresh;
        QJsonObject noUser = sessionJson(unsignedTokenExpiringAt(2000000000));
        noUser.remove(QStringLiteral("user"));
        QTest::addRow("no user") << noUser;
        QJsonObject noUserId = sessionJson(unsignedTokenExpiringAt(2000000000));
        // insert() replaces the whole user object, so only the id is missing and the address is
        // still there.
        noUserId.insert(QStringLiteral("user"),
                        QJsonObject{{QStringLiteral("email"), QStringLiteral("a@b.c")}});
        QTest::addRow("user without id") << noUserId;
        // An unreadable token, no `expires_at` and no `expires_in` leave nothing to derive an
        // expiry from.
        QJsonObject noExpiry = sessionJson(QStringLiteral("opaque"));
        noExpiry.remove(QStringLiteral("expires_in"));
        QTest::addRow("no expiry at all") << noExpiry;
        QTest::addRow("bare user of a sign-up awaiting confirmation") << user();
    }
    void refusesWhatIsNotASession()
    {
        QFETCH(QJsonObject, json);
        QVERIFY_THROWS_EXCEPTION(hl::backend::AuthException, hl::backend::Session::fromJson(json));
    }

    void storedFormGivesTheSameSessionBack()
    {
        QJsonObject json = sessionJson(unsignedTokenExpiringAt(2000000000));
        // A member that sessionJson() does not set. It has to survive fromJson(), toJson() and a
        // second fromJson().
        json.insert(QStringLiteral("provider_token"), QStringLiteral("kept as is"));
        const auto session = hl::backend::Session::fromJson(json);

        const auto restored = hl::backend::Session::fromJson(session.toJson());
        QCOMPARE(restored, session);
        // Checked apart from the comparison above, which does not show by itself which members it
        // covers. The Korean text below does the same for characters outside ASCII.
        QCOMPARE(restored.toJson().value(QStringLiteral("provider_token")).toString(),
                 QStringLiteral("kept as is"));
        QCOMPARE(restored.user().email(), QStringLiteral("하늘@example.com"));
        QCOMPARE(restored.user().userMetadata().value(QStringLiteral("name")).toString(),
                 QStringLiteral("하늘"));
    }

    void refreshIsDueBeforeExpiry_data()
    {
        QTest::addColumn<qint64>("lifetime");
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<qint64>("expectedDelayMs");

        // Refresh is due a minute before expiry: 3600 - 60 = 3540 s. With 30 s left that moment
        // has passed, and the delay is 0, not negative.
        QTest::addRow("hour-long token, fresh") << qint64(3600) << qint64(3600) << qint64(3540000);
        QTest::addRow("hour-long token, 30 s left") << qint64(3600) << qint64(30) << qint64(0);
        QTest::addRow("expired") << qint64(3600) << qint64(-100) << qint64(0);
        // A minute's margin would exceed the whole lifetime and make a fresh token due at once, so
        // half of the 4 s is used.
        QTest::addRow("short token refreshes at half time") << qint64(4) << qint64(4) << qint64(2000);
        QTest::addRow("unknown lifetime keeps a minute") << qint64(0) << qint64(600) << qint64(540000);
    }
    void refreshIsDueBeforeExpiry()
    {
        QFETCH(qint64, lifetime);
        QFETCH(qint64, secondsLeft);
        QFETCH(qint64, expectedDelayMs);
        // A fixed time passed in as `now` makes the delays exact, whatever the real clock says.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
        const auto delay =
            hl::backend::refresh_schedule::delayUntilRefresh(now.addSecs(secondsLeft), lifetime, now);
        QCOMPARE(delay.count(), expectedDelayMs);
    }

    void retriesBackOffUpToALimit_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("expectedMs");
        // The delay starts at 200 ms and doubles with each failure: 200 * 2^5 = 6400. Nine
        // failures would give 102400, so the limit of 30000 applies, and a count of 1000 must
        // reach the same limit without overflowing.
        QTest::addRow("first") << 0 << qint64(200);
        QTest::addRow("second") << 1 << qint64(400);
        QTest::addRow("sixth") << 5 << qint64(6400);
        QTest::addRow("capped") << 9 << qint64(30000);
        QTest::addRow("far beyond") << 1000 << qint64(30000);
    }
    void retriesBackOffUpToALimit()
    {
        QFETCH(int, failures);
        QFETCH(qint64, expectedMs);
        QCOMPARE(hl::backend::refresh_schedule::retryDelay(failures).count(), expectedMs);
    }
};

HL_REGISTER_TEST(AuthSessionTest);
#include "tst_auth_session.moc"
