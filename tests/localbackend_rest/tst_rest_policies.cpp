// Who may do what: tokens decide the role, the schema's row-level security decides the rows, and
// nothing in a request (identifiers, values, claims) can step around either.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::test::LocalBackend;

// Sends requests to the local backend as two signed-in users, as a signed-out caller and with the
// service key, and checks what each may read or write and which tokens are refused. initTestCase()
// prepares the users and mints their tokens once; init() then puts back alice's one diary row and
// the library before each test function and each data row. A test can therefore count on exactly
// that starting point and need not undo its own rows. Writes that must not take effect are checked
// twice: in the reply, and in the database itself through diaryBody() or direct SQL.
class RestPoliciesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void anotherUsersRowIsInvisible();
    void forgedInsertIsRefused_data();
    void forgedInsertIsRefused();
    void writesToAnotherUsersRowTouchNothing();
    void serviceKeyBypassesPolicies();
    void claimsAreEachCallersOwn();
    void tokens_data();
    void tokens();
    void injectionIsHarmless_data();
    void injectionIsHarmless();

private:
    QString diaryBody(const QString &owner);

    hl::test::RestTestData m_data;
    // Minted once and used again after each reset of the backend, so a reset must leave the two
    // users and the validity of their tokens untouched.
    QString m_aliceToken;
    QString m_bobToken;
};

void RestPoliciesTest::initTestCase()
{
    m_data = hl::test::RestTestData::prepare(LocalBackend::instance());
    m_aliceToken = LocalBackend::instance().mintToken(m_data.alice, QStringLiteral("alice@example.com"));
    m_bobToken = LocalBackend::instance().mintToken(m_data.bob, QStringLiteral("bob@example.com"));
}

// Qt Test calls this before every data row too, not just once per test function, so one row's
// insert cannot change what the next row finds.
void RestPoliciesTest::init()
{
    auto &backend = LocalBackend::instance();
    // The reset has to come first: the tests compare alice's diary with exactly one entry, and a
    // row left over from an earlier test would break them.
    backend.reset();
    backend.sql(QStringLiteral("insert into public.rest_diary (owner_id, body) values ($1, 'alice writes')"),
                {m_data.alice});
    hl::test::RestTestData::seedLibrary(backend);
}

// Asks the database directly instead of going through the REST interface, so it shows what is
// stored and not what a caller may see. Joining the bodies in id order makes an extra row visible
// as well as a changed one: a forged insert that got through would give "alice writes|forged".
QString RestPoliciesTest::diaryBody(const QString &owner)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select string_agg(body, '|' order by id) from public.rest_diary where owner_id = $1"),
        {owner});
}

void RestPoliciesTest::anotherUsersRowIsInvisible()
{
    auto &backend = LocalBackend::instance();
    // The query carries no owner filter. Alice and bob send the same request, so only the token
    // can account for the different rows.
    auto reply = backend.request("GET", QStringLiteral("/rest/v1/rest_diary?select=body"), {}, m_aliceToken);
    QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("body")),
             QStringList{QStringLiteral("alice writes")});
    // Hidden rows are not an error: bob gets 200 and an empty array, just as if the table held
    // nothing.
    reply = backend.request("GET", QStringLiteral("/rest/v1/rest_diary?select=body"), {}, m_bobToken);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().array(), QJsonArray());
    // Not even a singular request learns that the row exists.
    reply = backend.request("GET", QStringLiteral("/rest/v1/rest_diary?select=body"), {}, m_bobToken,
                            {{"Accept", "application/vnd.pgrst.object+json"}});
    QCOMPARE(reply.status, 406);
}

void RestPoliciesTest::forgedInsertIsRefused_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");

    // Both cases end in the same database error, 42501. Only the status tells them apart: 401
    // where signing in could help, 403 where the caller is already known.
    QTest::newRow("another user's id, signed in: 403") << true << 403;
    QTest::newRow("signed out: 401") << false << 401;
}

void RestPoliciesTest::forgedInsertIsRefused()
{
    QFETCH(bool, signedIn);
    QFETCH(int, status);

    // The body names alice as the owner in both cases, so the token is the only thing that varies
    // between them.
    const QByteArray body =
        QStringLiteral(R"j({"owner_id":"%1","body":"forged"})j").arg(m_data.alice).toUtf8();
    const auto reply = LocalBackend::instance().request("POST", QStringLiteral("/rest/v1/rest_diary"), body,
                                                        signedIn ? m_bobToken : QString());
    QCOMPARE(reply.status, status);
    const QJsonObject error = reply.json().object();
    QCOMPARE(error.value(QStringLiteral("code")).toString(), QStringLiteral("42501"));
    QCOMPARE(error.value(QStringLiteral("message")).toString(),
             QStringLiteral("new row violates row-level security policy for table \"rest_diary\""));
    // An error reply alone does not prove that nothing was stored, so the table is read as well.
    QCOMPARE(diaryBody(m_data.alice), QStringLiteral("alice writes"));
}

void RestPoliciesTest::writesToAnotherUsersRowTouchNothing()
{
    auto &backend = LocalBackend::instance();
    // The filter matches the text of alice's row, but the row is hidden from bob, so the update
    // finds no rows. That counts as success: 200, with an empty array because the changed rows
    // were asked for.
    auto reply =
        backend.request("PATCH", QStringLiteral("/rest/v1/rest_diary?body=eq.alice%20writes"),
                        R"j({"body":"bob was here"})j", m_bobToken, {{"Prefer", "return=representation"}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().array(), QJsonArray());
    // Without a Prefer header the reply has no rows to show, so deleting nothing gives 204 and
    // only the check of the table below proves that alice's row is still there.
    reply = backend.request("DELETE", QStringLiteral("/rest/v1/rest_diary?body=eq.alice%20writes"), {},
                            m_bobToken);
    QCOMPARE(reply.status, 204);
    QCOMPARE(diaryBody(m_data.alice), QStringLiteral("alice writes"));

    // The owner's own write goes through, and the column default takes the caller's id.
    reply = backend.request("POST", QStringLiteral("/rest/v1/rest_diary?select=owner_id"),
                            R"j({"body":"bob writes"})j", m_bobToken, {{"Prefer", "return=representation"}});
    QCOMPARE(reply.status, 201);
    QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("owner_id")), QStringList{m_data.bob});
}

void RestPoliciesTest::serviceKeyBypassesPolicies()
{
    auto &backend = LocalBackend::instance();
    // No filter and no user: the row comes back although its owner is alice, and it is the only
    // one because init() stores just one.
    const auto reply =
        backend.request("GET", QStringLiteral("/rest/v1/rest_diary?select=body"), {}, backend.serviceKey());
    QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("body")),
             QStringList{QStringLiteral("alice writes")});
}

void RestPoliciesTest::claimsAreEachCallersOwn()
{
    // Each request reads the claims of its own token, whoever came before it on the kept-alive
    // connections: two tokens of one user differ in what else they claim.
    auto &backend = LocalBackend::instance();
    // The function hands back the email claim as the database sees it during the call. It is
    // granted to anon as well, since one of the calls below is made signed out, and "create or
    // replace" lets the test run again on a database that still has it.
    backend.sql(QStringLiteral(
        "create or replace function public.rest_claimed_email() returns text language sql stable "
        "as $$select auth.email()$$;"
        "grant execute on function public.rest_claimed_email() to anon, authenticated;"));
    // Same user id as m_aliceToken but another email, so anything remembered per user instead of
    // per token would return the wrong address.
    const QString aliceAtHome = backend.mintToken(m_data.alice, QStringLiteral("alice@home.example"));
    // The order matters. The signed-out call follows three signed-in ones and must get null, not
    // the last caller's address; after it alice's two tokens take turns again. The expected values
    // are raw JSON, hence the quotes inside the strings.
    const QList<std::pair<QString, QByteArray>> calls{
        {m_aliceToken, R"("alice@example.com")"}, {m_bobToken, R"("bob@example.com")"},
        {aliceAtHome, R"("alice@home.example")"}, {QString(), "null"},
        {m_aliceToken, R"("alice@example.com")"}, {aliceAtHome, R"("alice@home.example")"},
    };
    for (const auto &[token, email] : calls) {
        const auto reply =
            backend.request("POST", QStringLiteral("/rest/v1/rpc/rest_claimed_email"), "{}", token);
        QVERIFY2(reply.status == 200, reply.body.constData());
        QCOMPARE(reply.body, email);
    }
}

void RestPoliciesTest::tokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    auto &backend = LocalBackend::instance();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString someone = QStringLiteral("00000000-0000-0000-0000-000000000042");
    // The lifetime of -60 puts the expiry in the past while the signature stays good, which is why
    // this row has a code of its own, PGRST303.
    QTest::newRow("expired") << backend.mintToken(someone, {}, -60) << 401 << "PGRST303";
    // The last character of a base64url text can hold bits that decoding drops, so changing it
    // might leave the signature as it was. The third from the end always counts in full. Swapping
    // to B when it is already A ensures that the character really changes.
    QString forged = backend.mintToken(someone);
    forged[forged.size() - 3] =
        forged[forged.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QTest::newRow("bad signature") << forged << 401 << "PGRST301";
    QTest::newRow("not a token") << QStringLiteral("garbage") << 401 << "PGRST301";
    // The text ends in a dot, so the third part, where the signature belongs, is empty.
    QTest::newRow("unsigned (alg none)j")
        << QStringLiteral("eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.") << 401
        << "PGRST301";
    // Properly signed and valid for another ten minutes, so the token itself passes. It is the
    // role that is refused, which gives 403 and a database code instead of 401.
    QTest::newRow("a role the database must never take")
        << backend.signClaims(
               {{QStringLiteral("role"), QStringLiteral("postgres")}, {QStringLiteral("exp"), now + 600}})
        << 403 << "42501";
}

void RestPoliciesTest::tokens()
{
    QFETCH(QString, token);
    QFETCH(int, status);
    QFETCH(QString, code);

    const auto reply =
        LocalBackend::instance().request("GET", QStringLiteral("/rest/v1/rest_diary?select=body"), {}, token);
    QCOMPARE(reply.status, status);
    // A request that wrongly succeeded would return an array, whose object() is empty, so the code
    // would not match either.
    QCOMPARE(reply.json().object().value(QStringLiteral("code")).toString(), code);
    if (status == 401)
        QVERIFY(reply.header("WWW-Authenticate").startsWith("Bearer error=\"invalid_token\""));
}

void RestPoliciesTest::injectionIsHarmless_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // The closing "--" turns whatever SQL might follow the text into a comment. Each row puts
    // before it the character that would end the surrounding construct, such as a quote or a
    // parenthesis.
    const QString drop = QStringLiteral("; drop table public.rest_books; --");
    // Where the text stands as a value it is only compared with titles, so the request is valid
    // and answers 200. Where it stands as a name, in the rows further down, it is refused with 400
    // or 404.
    QTest::newRow("value in eq") << QByteArray("GET")
                                 << "/rest/v1/rest_books?" + hl::test::encodeQuery({"title=eq.x'" + drop})
                                 << QByteArray() << 200;
    QTest::newRow("value in an or tree")
        << QByteArray("GET")
        << "/rest/v1/rest_books?" + hl::test::encodeQuery({"or=(title.eq.\"x')" + drop + "\",id.eq.1)"})
        << QByteArray() << 200;
    // The brace in the first element would end a PostgreSQL array literal, the quote in the second
    // a string literal.
    QTest::newRow("value in an in list")
        << QByteArray("GET")
        << "/rest/v1/rest_books?" + hl::test::encodeQuery({"title=in.(\"a}\",\"'" + drop + "\")"})
        << QByteArray() << 200;
    QTest::newRow("column name") << QByteArray("GET")
                                 << "/rest/v1/rest_books?" +
                                        hl::test::encodeQuery({"select=id,\"title\"" + drop})
                                 << QByteArray() << 400;
    QTest::newRow("filter column") << QByteArray("GET")
                                   << "/rest/v1/rest_books?" +
                                          hl::test::encodeQuery({"\"id\" = 1 or 1=1" + drop + "=eq.1"})
                                   << QByteArray() << 400;
    QTest::newRow("json key") << QByteArray("GET")
                              << "/rest/v1/rest_books?" +
                                     hl::test::encodeQuery({"select=meta->>lang')" + drop})
                              << QByteArray() << 400;
    QTest::newRow("order") << QByteArray("GET")
                           << "/rest/v1/rest_books?" + hl::test::encodeQuery({"order=id" + drop})
                           << QByteArray() << 400;
    QTest::newRow("cast") << QByteArray("GET")
                          << "/rest/v1/rest_books?" + hl::test::encodeQuery({"select=id::text" + drop})
                          << QByteArray() << 400;
    // The path is percent-encoded by hand, and the whole decoded segment is taken as one table
    // name, which does not exist: 404.
    QTest::newRow("table name") << QByteArray("GET") << "/rest/v1/rest_books%3B%20drop%20table%20rest_books"
                                << QByteArray() << 404;
    QTest::newRow("embed hint") << QByteArray("GET")
                                << "/rest/v1/rest_books?" +
                                       hl::test::encodeQuery(
                                           {"select=rest_authors!author_id" + drop + "(name)"})
                                << QByteArray() << 400;
    // The keys of the JSON object become column names, so this one is refused, while the same text
    // as a value in the next row is stored as a title.
    QTest::newRow("insert key") << QByteArray("POST") << QStringLiteral("/rest/v1/rest_books")
                                << QByteArray(
                                       "{\"title\":\"x\",\"year); drop table public.rest_books; --\":1}")
                                << 400;
    QTest::newRow("insert value") << QByteArray("POST") << QStringLiteral("/rest/v1/rest_books")
                                  << QByteArray("{\"title\":\"x'); drop table public.rest_books; --\"}")
                                  << 201;
    QTest::newRow("function name") << QByteArray("POST")
                                   << QStringLiteral(
                                          "/rest/v1/rpc/rest_add(1,2)%3B%20drop%20table%20rest_books")
                                   << QByteArray("{}") << 404;
    // Argument names take part in finding the function, so an unknown one means that no such
    // function exists: 404, not 400.
    QTest::newRow("function argument")
        << QByteArray("POST") << QStringLiteral("/rest/v1/rpc/rest_add")
        << QByteArray("{\"a\":1,\"b); drop table public.rest_books; --\":2}") << 404;
}

void RestPoliciesTest::injectionIsHarmless()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, pathAndQuery);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    auto &backend = LocalBackend::instance();
    // Sent with the service key, so that row policies cannot be the reason why a statement had no
    // effect.
    const auto reply = backend.request(method, pathAndQuery, body, backend.serviceKey());
    QVERIFY2(reply.status == status, reply.body.constData());
    // to_regclass gives null for a missing table instead of failing, so a dropped table shows up
    // here as a plain mismatch before the count below reads from it.
    QCOMPARE(backend.sqlValue(QStringLiteral("select to_regclass('public.rest_books') is not null")),
             QStringLiteral("t"));
    // The library has nine books. The row that inserts a title makes it ten, hence "at least" and
    // not "exactly".
    QVERIFY(backend.sqlValue(QStringLiteral("select count(*) from public.rest_books")).toInt() >= 9);
}

// The class is declared in a source file, so the moc output has to be included below it; without
// that the meta-object behind Q_OBJECT is undefined when linking.
HL_REGISTER_TEST(RestPoliciesTest);
#include "tst_rest_policies.moc"
