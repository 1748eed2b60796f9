// The check of a project's access tokens the services share: HS256 with the project's secret,
// ES256 and RS256 with the keys the project publishes (served on loopback), fetched when needed,
// kept, and fetched again for a rotated key.
#include "jwt/project_tokens.h"
#include "support/async_wait.h"
#include "support/jwks/fake_key_set_server.h"
#include "support/jwks/signing_key.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>
#include <vector>

using hl::localbackend::KeySetCache;
using hl::localbackend::ProjectTokens;
using hl::localbackend::VerifiedToken;
using hl::test::FakeKeySetServer;
using hl::test::SigningKey;
using Failure = VerifiedToken::Failure;

// The data table's column and the QFETCH of it carry the enum as a metatype. The macro specialises
// a template in Qt's own scope, so it has to stand here, outside the unnamed namespace and ahead
// of the first use.
Q_DECLARE_METATYPE(VerifiedToken::Failure)

namespace {

const QByteArray secret = QByteArrayLiteral("the-project-jwt-secret-of-this-test");
const QString userId = QStringLiteral("7d1f3a52-36d4-4d7a-9d2c-0a4c1f0e9b11");

// Checks made one after the other keep the first fetch; only the rotation test waits for none.
constexpr KeySetCache::Timing refetchAtOnce{std::chrono::minutes(10), std::chrono::milliseconds(0)};

// Waits for the asynchronous check to finish, so tests that call this run their checks strictly
// one after the other and each finds whatever the one before it left in `tokens`.
VerifiedToken verified(ProjectTokens &tokens, const QByteArray &token)
{
    return hl::test::waitFor(tokens.verify(token));
}

// Turns a verdict into text so that a failed comparison prints words instead of a bare number. A
// value outside the enum gives a null string, which matches none of the names.
QString nameOf(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return QStringLiteral("accepted");
    case Failure::Malformed:
        return QStringLiteral("malformed");
    case Failure::BadSignature:
        return QStringLiteral("bad signature");
    case Failure::Expired:
        return QStringLiteral("expired");
    }
    return {};
}

QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The verdict alone, for tests that don't look at the claims.
QString outcome(ProjectTokens &tokens, const QByteArray &token)
{
    return nameOf(verified(tokens, token).failure);
}

// Taken from nameOf() rather than spelled out again, so the expected text can't drift from what
// outcome() returns.
const QString accepted = nameOf(Failure::None);
const QString badSignature = nameOf(Failure::BadSignature);

// What a token that chose no check at all would look like.
QByteArray unsignedToken(const QJsonObject &claims)
{
    // The final dot leaves an empty third part. The token thus keeps the three-part shape of a
    // signed one, and its row expects a bad signature, not a malformed token.
    return base64Url(R"({"alg":"none","typ":"JWT"})") + '.' +
           base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.';
}

// The token with its subject changed, its signature kept.
QByteArray withClaimsChanged(const QByteArray &token)
{
    // Only the middle part is decoded and encoded again; the header and signature stay byte for
    // byte. The token must have its dots, as parts[1] is read unchecked.
    QList<QByteArray> parts = token.split('.');
    QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    claims.insert(QStringLiteral("sub"), QStringLiteral("someone-else"));
    parts[1] = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return parts.join('.');
}

} // namespace

// The key server and the signing keys are shared by all tests, while each test makes its own
// ProjectTokens and so starts without fetched keys. The server's fetch count is never reset here,
// which is why tests compare it with a value taken beforehand.
class ProjectTokensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_ec = std::make_unique<SigningKey>(SigningKey::ec(QStringLiteral("ec-current")));
        m_rsa = std::make_unique<SigningKey>(SigningKey::rsa(QStringLiteral("rsa-current")));
        // Same id as m_ec but a separately made key; init() never publishes it.
        m_stranger = std::make_unique<SigningKey>(SigningKey::ec(QStringLiteral("ec-current")));
    }

    // Runs before every test and every data row, so the key set that the rotation test leaves
    // behind doesn't reach the next one.
    void init() { m_keys.setKeys({m_ec->jwk(), m_rsa->jwk()}); }

    void checksEachKindOfToken_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<VerifiedToken::Failure>("failure");
        const QJsonObject claims = hl::test::userClaims(userId);
        // The negative second argument gives claims that are already out of date when the token is
        // signed.
        const QJsonObject expired = hl::test::userClaims(userId, -60);
        QTest::addRow("ES256 signed with a published key") << m_ec->sign(claims) << Failure::None;
        QTest::addRow("RS256 signed with a published key") << m_rsa->sign(claims) << Failure::None;
        QTest::addRow("HS256 signed with the project secret")
            << hl::test::signHs256(secret, claims) << Failure::None;
        // The key id leads to the published EC key, which did not make this signature: a known id
        // must not be enough.
        QTest::addRow("ES256 signed with another key under a published key id")
            << m_stranger->sign(claims) << Failure::BadSignature;
        QTest::addRow("ES256 naming a key the project does not publish")
            << SigningKey::ec(QStringLiteral("ec-unknown")).sign(claims) << Failure::BadSignature;
        QTest::addRow("ES256 with claims changed after signing")
            << withClaimsChanged(m_ec->sign(claims)) << Failure::BadSignature;
        // The signature is a real RS256 one by a published key, but the header points to a key of
        // another type. The check must go by the named key and not try the others until one fits.
        QTest::addRow("RS256 naming the EC key")
            << m_rsa->sign(QJsonObject{{QStringLiteral("alg"), QStringLiteral("RS256")},
                                       {QStringLiteral("kid"), m_ec->keyId()}},
                           claims)
            << Failure::BadSignature;
        // The published key is public, so anyone can compute an HMAC keyed with its JSON text.
        // HS256 must be judged by the project secret alone, whatever key id the header names.
        QTest::addRow("HS256 keyed with a published key, naming it")
            << hl::test::signHs256(QJsonDocument(m_ec->jwk()).toJson(QJsonDocument::Compact), claims,
                                   {{QStringLiteral("kid"), m_ec->keyId()}})
            << Failure::BadSignature;
        QTest::addRow("HS256 signed with another secret")
            << hl::test::signHs256("another-project", claims) << Failure::BadSignature;
        QTest::addRow("no algorithm") << unsignedToken(claims) << Failure::BadSignature;
        // These three are properly signed, so the expected verdict is the expiry and not the
        // signature, whichever algorithm was used.
        QTest::addRow("expired ES256") << m_ec->sign(expired) << Failure::Expired;
        QTest::addRow("expired RS256") << m_rsa->sign(expired) << Failure::Expired;
        QTest::addRow("expired HS256") << hl::test::signHs256(secret, expired) << Failure::Expired;
        // One dot makes two parts where a token needs three.
        QTest::addRow("not a token") << QByteArrayLiteral("not.a-token") << Failure::Malformed;
    }

    void checksEachKindOfToken()
    {
        QFETCH(QByteArray, token);
        QFETCH(VerifiedToken::Failure, failure);
        // A new instance for each row: neither keys nor verdicts carry over from the row before.
        ProjectTokens tokens(secret, m_keys.keySetUrl());
        const VerifiedToken result = verified(tokens, token);
        QCOMPARE(nameOf(result.failure), nameOf(failure));
        if (failure == Failure::None)
            QCOMPARE(result.claims.value(u"sub").toString(), userId);
    }

    void refusesWhatItHasNoKeyFor()
    {
        const QJsonObject claims = hl::test::userClaims(userId);
        // Having no secret must turn HS256 off altogether, even for a token signed with that same
        // missing secret. Tokens checked against the key set are unaffected.
        ProjectTokens withoutSecret({}, m_keys.keySetUrl());
        QCOMPARE(outcome(withoutSecret, hl::test::signHs256({}, claims)), badSignature);
        QCOMPARE(outcome(withoutSecret, m_ec->sign(claims)), accepted);
        // The reverse case: without an address for the key set, ES256 is refused while HS256 still
        // works.
        ProjectTokens withoutKeySet(secret, QUrl());
        QCOMPARE(outcome(withoutKeySet, m_ec->sign(claims)), badSignature);
        QCOMPARE(outcome(withoutKeySet, hl::test::signHs256(secret, claims)), accepted);
    }

    void fetchesThePublishedKeysOnceForManyTokens()
    {
        const int before = m_keys.fetches();
        ProjectTokens tokens(secret, m_keys.keySetUrl());
        const QJsonObject claims = hl::test::userClaims(userId);
        // Checks that start while the first fetch is on its way wait for it.
        std::vector<QCoro::Task<VerifiedToken>> checks;
        // A QCoro task runs as soon as it is called, up to its first suspension, so all three
        // checks are under way before the loop below waits for any of them.
        for (int i = 0; i < 3; ++i)
            checks.push_back(tokens.verify(m_ec->sign(claims)));
        for (QCoro::Task<VerifiedToken> &check : checks)
            QCOMPARE(nameOf(hl::test::waitFor(std::move(check)).failure), accepted);
        // The RSA key came with the same key set as the EC key, so this fourth check must not add
        // a fetch.
        QCOMPARE(outcome(tokens, m_rsa->sign(claims)), accepted);
        QCOMPARE(m_keys.fetches() - before, 1);
    }

    void fetchesAgainForARotatedKey()
    {
        // With no wait between fetches, the unknown key id can trigger a new fetch right after the
        // first. Under the default timing it would be refused, as
        // madeUpKeyIdsDoNotFetchOnEveryRequest() shows.
        ProjectTokens tokens(secret, m_keys.keySetUrl(), refetchAtOnce);
        const QJsonObject claims = hl::test::userClaims(userId);
        // Fills the cache with the old key set; without this, the rotated key would simply arrive
        // with the first fetch and nothing would be fetched again.
        QCOMPARE(outcome(tokens, m_ec->sign(claims)), accepted);
        const SigningKey rotated = SigningKey::ec(QStringLiteral("ec-next"));
        m_keys.setKeys({m_ec->jwk(), rotated.jwk()});
        const int before = m_keys.fetches();
        QCOMPARE(outcome(tokens, rotated.sign(claims)), accepted);
        QCOMPARE(m_keys.fetches() - before, 1);
    }

    void madeUpKeyIdsDoNotFetchOnEveryRequest()
    {
        ProjectTokens tokens(secret, m_keys.keySetUrl());
        const QJsonObject claims = hl::test::userClaims(userId);
        QCOMPARE(outcome(tokens, m_ec->sign(claims)), accepted);
        // Counted after the accepted check, so the one fetch that was needed is left out.
        const int before = m_keys.fetches();
        for (int i = 0; i < 5; ++i) {
            // Every round signs with a new key under a new id, made-up-0 to made-up-4, so
            // remembering a single unknown id would not be enough to pass.
            const QByteArray token = SigningKey::ec(QStringLiteral("made-up-%1").arg(i)).sign(claims);
            QCOMPARE(outcome(tokens, token), badSignature);
        }
        QCOMPARE(m_keys.fetches(), before);
    }

    void aFailedFetchRefusesUntilTheKeysAreBack()
    {
        ProjectTokens tokens(secret, m_keys.keySetUrl(), refetchAtOnce);
        const QByteArray token = m_ec->sign(hl::test::userClaims(userId));
        m_keys.setFailing(true);
        // A failed fetch must end in a refusal, and neither it nor the verdict may be kept: the
        // same token is accepted below once the server answers.
        QCOMPARE(outcome(tokens, token), badSignature);
        m_keys.setFailing(false);
        QCOMPARE(outcome(tokens, token), accepted);
    }

private:
    FakeKeySetServer m_keys;
    std::unique_ptr<SigningKey> m_ec;
    std::unique_ptr<SigningKey> m_rsa;
    // A key of its own that claims the published EC key's id.
    std::unique_ptr<SigningKey> m_stranger;
};

HL_REGISTER_TEST(ProjectTokensTest);

#include "tst_project_tokens.moc"
