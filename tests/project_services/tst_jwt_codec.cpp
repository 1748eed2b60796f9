// The HS256 check the local backend makes of every API key and access token. It remembers the
// tokens it has accepted; what it remembers must never decide more than the signature did.
#include "http/bearer_token.h"
#include "jwt/jwt_codec.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using hl::localbackend::BearerToken;
using hl::localbackend::JwtCodec;
using hl::localbackend::VerifiedToken;
using Failure = VerifiedToken::Failure;

namespace {

const QByteArray codecSecret = QByteArrayLiteral("the-secret-of-this-codec-test");
constexpr qint64 signedAt = 1'900'000'000;
constexpr qint64 tokenLifetime = 3600;

QJsonObject codecClaimsFor(const QString &subject)
{
    return {{QStringLiteral("sub"), subject},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("exp"), double(signedAt + tokenLifetime)}};
}

// The token with its claims swapped for `claims`, its signature kept.
QByteArray withClaimsSwapped(const QByteArray &token, const QJsonObject &claims)
{
    QList<QByteArray> parts = token.split('.');
    parts[1] = QJsonDocument(claims)
                   .toJson(QJsonDocument::Compact)
                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return parts.join('.');
}

} // namespace

class JwtCodecTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedTokenStillExpires();
    void refusedTokenStaysRefused_data();
    void refusedTokenStaysRefused();
    void callerIsTheTokensOwn_data();
    void callerIsTheTokensOwn();
};

void JwtCodecTest::acceptedTokenStillExpires()
{
    const JwtCodec codec(codecSecret);
    const QByteArray token = codec.sign(codecClaimsFor(QStringLiteral("alice")));
    QCOMPARE(codec.verify(token, signedAt).failure, Failure::None);
    QCOMPARE(codec.verify(token, signedAt + tokenLifetime - 1).failure, Failure::None);

    const VerifiedToken late = codec.verify(token, signedAt + tokenLifetime);
    QCOMPARE(late.failure, Failure::Expired);
    // The refusal still says whose token it was.
    QCOMPARE(late.claims.value(QStringLiteral("sub")).toString(), QStringLiteral("alice"));
}

void JwtCodecTest::refusedTokenStaysRefused_data()
{
    QTest::addColumn<QByteArray>("refused");
    // As a number: the enum has its metatype declared in another test of this area.
    QTest::addColumn<int>("failure");
    const JwtCodec codec(codecSecret);
    const QByteArray alice = codec.sign(codecClaimsFor(QStringLiteral("alice")));
    QTest::addRow("claims changed under a good signature")
        << withClaimsSwapped(alice, codecClaimsFor(QStringLiteral("mallory"))) << int(Failure::BadSignature);
    QTest::addRow("signed with another secret")
        << JwtCodec(QByteArrayLiteral("someone else's secret")).sign(codecClaimsFor(QStringLiteral("alice")))
        << int(Failure::BadSignature);
    QTest::addRow("signature cut off") << alice.left(alice.lastIndexOf('.')) << int(Failure::Malformed);
    QJsonObject unreadableExpiry = codecClaimsFor(QStringLiteral("alice"));
    unreadableExpiry.insert(QStringLiteral("exp"), QStringLiteral("tomorrow"));
    QTest::addRow("expiry that is no number") << codec.sign(unreadableExpiry) << int(Failure::Malformed);
}

void JwtCodecTest::refusedTokenStaysRefused()
{
    QFETCH(QByteArray, refused);
    QFETCH(int, failure);
    const JwtCodec codec(codecSecret);
    const QByteArray alice = codec.sign(codecClaimsFor(QStringLiteral("alice")));
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(codec.verify(alice, signedAt).failure, Failure::None);
        const VerifiedToken verdict = codec.verify(refused, signedAt);
        QCOMPARE(int(verdict.failure), failure);
        QVERIFY(verdict.claims.isEmpty());
    }
}

void JwtCodecTest::callerIsTheTokensOwn_data()
{
    QTest::addColumn<QJsonObject>("claims");
    QTest::addColumn<QString>("role");
    const auto claims = [](const QJsonValue &role) {
        QJsonObject claims = codecClaimsFor(QStringLiteral("alice"));
        claims.remove(QStringLiteral("role"));
        if (!role.isUndefined())
            claims.insert(QStringLiteral("role"), role);
        return claims;
    };
    QTest::addRow("authenticated") << claims(QStringLiteral("authenticated"))
                                   << QStringLiteral("authenticated");
    QTest::addRow("service role") << claims(QStringLiteral("service_role")) << QStringLiteral("service_role");
    // Without a role the caller is anon, and its claims say so to the policies.
    QTest::addRow("no role") << claims(QJsonValue::Undefined) << QStringLiteral("anon");
    QTest::addRow("a role that is no text") << claims(7) << QStringLiteral("anon");
}

void JwtCodecTest::callerIsTheTokensOwn()
{
    QFETCH(QJsonObject, claims);
    QFETCH(QString, role);
    const JwtCodec codec(codecSecret);
    const QByteArray token = codec.sign(claims);
    const QByteArray other = codec.sign(codecClaimsFor(QStringLiteral("bob")));
    // The first check reads the claims; the later ones find the token accepted already.
    for (int round = 0; round < 3; ++round) {
        const BearerToken bearer = BearerToken::judged(codec.verify(token, signedAt));
        QCOMPARE(bearer.state, BearerToken::State::Valid);
        QCOMPARE(bearer.caller.role, role);
        QCOMPARE(bearer.caller.claims.value(QStringLiteral("role")).toString(), role);
        QCOMPARE(bearer.caller.userId(), QStringLiteral("alice"));
        // What the policies are handed: the caller's claims, never the token's where they differ.
        QCOMPARE(bearer.caller.claimsJson(),
                 QJsonDocument(bearer.caller.claims).toJson(QJsonDocument::Compact));
        QCOMPARE(BearerToken::judged(codec.verify(other, signedAt)).caller.userId(), QStringLiteral("bob"));
    }
}

HL_REGISTER_TEST(JwtCodecTest);
#include "tst_jwt_codec.moc"
