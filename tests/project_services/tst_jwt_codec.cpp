// The HS256 check the local backend makes of every API key and access token. It remembers the
// tokens it has accepted; what it remembers must never decide more than the signature did.
#include "jwt/jwt_codec.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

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

HL_REGISTER_TEST(JwtCodecTest);
#include "tst_jwt_codec.moc"
