// Schemas besides public served over REST, as a project whose API settings expose them: a request
// picks one with its profile header, and the grants still decide who reads what in it.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

using hl::test::LocalBackend;

namespace {

// Sends REST requests for tables and functions in different schemas and checks that the profile
// header picks the schema while grants decide access. The exposed list is set once for the class
// and emptied at the end, while init() rebuilds users, tokens, one note and the library before
// every test row. Refusals are checked twice: in the error reply, and by reading the stored rows
// over SQL before and after. The path held here names no schema, so the same path means a
// different table depending on the header.
const QString searchTexts = QStringLiteral("/rest/v1/note_search_texts");

} // namespace

// The tests share a backend whose settings outlast them, so whatever they change there, the
// exposed schemas or a grant, has to be put back.
class RestSchemasTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void searchTextsAreRefused_data();
    void searchTextsAreRefused();
    void grantedSearchTextsAreRead();
    void publicStaysTheDefault_data();
    void publicStaysTheDefault();
    void schemaNotExposedIsRefused_data();
    void schemaNotExposedIsRefused();

private:
    // The search texts as they are stored, one line per row.
    QStringList storedSearchTexts();

    // Ids and tokens are replaced by init() before each test row, so none of them may be kept from
    // one row to the next.
    QString m_alice;
    QString m_bob;
    QString m_aliceToken;
    QString m_bobToken;
};

void RestSchemasTest::initTestCase()
{
    auto &backend = LocalBackend::instance();
    hl::test::RestTestData::prepare(backend);
    // The order matters: schemaNotExposedIsRefused() expects the hint to list "public, private"
    // just as given here.
    backend.exposeSchemas({QStringLiteral("public"), QStringLiteral("private")});
}

// The backend instance is shared with other test classes, so the list set in initTestCase() must
// not stay behind.
void RestSchemasTest::cleanupTestCase()
{
    LocalBackend::instance().exposeSchemas({});
}

// Runs before every test function and every data row. The order is fixed: the reset comes first,
// the members must exist before tokens are minted for them, and the note needs Alice's id as its
// creator.
void RestSchemasTest::init()
{
    auto &backend = LocalBackend::instance();
    backend.reset();
    m_alice = hl::test::createMember(QStringLiteral("alice"));
    m_bob = hl::test::createMember(QStringLiteral("bob"));
    m_aliceToken = backend.mintToken(m_alice, QStringLiteral("alice@example.com"));
    m_bobToken = backend.mintToken(m_bob, QStringLiteral("bob@example.com"));
    // Saving a note stores its search text.
    backend.sql(QStringLiteral("insert into public.notes (title, creator_id) values ('Secret Plans', $1)"),
                {m_alice});
    hl::test::RestTestData::seedLibrary(backend);
    // Guards the refusal tests: with no row stored, comparing the table before and after would
    // succeed without proving anything. When this check fails, Qt Test skips the test that was
    // about to run.
    QCOMPARE(storedSearchTexts().size(), 1);
}

// Reads by direct SQL rather than REST, so it works whatever the API roles may see. Joining all
// four columns makes a change in any of them visible, and ordering by note_id keeps two snapshots
// comparable.
QStringList RestSchemasTest::storedSearchTexts()
{
    QStringList rows;
    for (const QStringList &row : LocalBackend::instance().sql(QStringLiteral(
             "select note_id || ' ' || title_compact || ' ' || content_compact || ' ' || pieces "
             "from private.note_search_texts order by note_id")))
        rows << row.value(0);
    return rows;
}

// Signed-in callers are refused with 403 and the anonymous one with 401, as signing in might still
// help the latter. Alice owns the note and is refused as well.
void RestSchemasTest::searchTextsAreRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("status");

    const QString all = QStringLiteral("?select=*");
    QTest::newRow("read by another user") << QByteArray("GET") << all << QByteArray() << "bob" << 403;
    QTest::newRow("read by the note's owner") << QByteArray("GET") << all << QByteArray() << "alice" << 403;
    QTest::newRow("read without signing in") << QByteArray("GET") << all << QByteArray() << "anon" << 401;
    QTest::newRow("insert") << QByteArray("POST") << QString()
                            << QByteArray(R"({"note_id": "00000000-0000-4000-8000-000000000001", )"
                                          R"("title_compact": "x", "content_compact": "x", "pieces": "x"})")
                            << "bob" << 403;
    // The filter matches the stored row, whose compacted title is 'secretplans' and not 'x'. If
    // the update or the delete below got through, the snapshot would change.
    QTest::newRow("update") << QByteArray("PATCH") << QStringLiteral("?title_compact=neq.x")
                            << QByteArray(R"({"title_compact": "x"})") << "bob" << 403;
    QTest::newRow("delete") << QByteArray("DELETE") << QStringLiteral("?title_compact=neq.x") << QByteArray()
                            << "bob" << 403;
}

// The compacted text of every note, private ones too: with its schema exposed, the table's grants
// are all that keeps it from the API's callers.
void RestSchemasTest::searchTextsAreRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(QString, caller);
    QFETCH(int, status);

    const QStringList before = storedSearchTexts();
    // A caller other than alice or bob, here "anon", gets an empty token and so is not signed in.
    const QString token = caller == QLatin1String("alice") ? m_aliceToken
                          : caller == QLatin1String("bob") ? m_bobToken
                                                           : QString();
    // Reads name their schema in Accept-Profile, writes in Content-Profile. With the wrong one the
    // request would fall back to public and end in a 404 instead of reaching the grants.
    LocalBackend::Headers headers{
        {method == "GET" ? QByteArray("Accept-Profile") : QByteArray("Content-Profile"),
         QByteArray("private")}};
    if (!body.isEmpty())
        headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    const auto reply = LocalBackend::instance().request(method, searchTexts + query, body, token, headers);

    QCOMPARE(reply.status, status);
    const QJsonObject error = reply.json().object();
    // 42501 is PostgreSQL's code for insufficient privilege, so the refusal comes from the table's
    // grants and not from the schema lookup.
    QCOMPARE(error.value(QStringLiteral("code")).toString(), QStringLiteral("42501"));
    QCOMPARE(error.value(QStringLiteral("message")).toString(),
             QStringLiteral("permission denied for table note_search_texts"));
    // 'Secret Plans' is stored in compacted form as 'secretplans'; an error reply must not carry
    // that text.
    QVERIFY(!reply.body.contains("secretplans"));
    QCOMPARE(storedSearchTexts(), before);
}

// The same request reaches the table once the grant that was taken away is back: what refuses
// the reads above is the grant, not the way there.
void RestSchemasTest::grantedSearchTextsAreRead()
{
    auto &backend = LocalBackend::instance();
    backend.sql(QStringLiteral("grant select on private.note_search_texts to authenticated"));
    // A failing QCOMPARE returns from the function at once, so the revoke sits in a scope guard
    // that runs on every way out. A grant left behind would break the refusal tests.
    const auto revoke = qScopeGuard([&backend] {
        backend.sql(QStringLiteral("revoke select on private.note_search_texts from authenticated"));
    });
    const auto reply = backend.request("GET", searchTexts + QStringLiteral("?select=title_compact"), {},
                                       m_bobToken, {{"Accept-Profile", "private"}});
    QCOMPARE(reply.status, 200);
    // Bob reads the text of Alice's note here, so once the grant is there, no rule about rows
    // holds it back.
    QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("title_compact")),
             QStringList{QStringLiteral("secretplans")});
}

// The result column has two forms: the author names joined by a bar for status 200, or the error
// code, a space and the message otherwise. It stays empty for the function row, whose body is not
// compared.
void RestSchemasTest::publicStaysTheDefault_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("result");

    // The bar is a usable separator because one of the names itself contains a comma and a space.
    QTest::newRow("no profile") << QStringLiteral("/rest/v1/rest_authors?select=name&order=name")
                                << QByteArray() << 200 << QStringLiteral("Ann|Bob|Smith, J. (ed.)");
    QTest::newRow("public asked for")
        << QStringLiteral("/rest/v1/rest_authors?select=name&order=name") << QByteArray("public") << 200
        << QStringLiteral("Ann|Bob|Smith, J. (ed.)");
    QTest::newRow("public function") << QStringLiteral("/rest/v1/rpc/rest_add?a=1") << QByteArray() << 200
                                     << QString();
    // Each schema holds its own names: a table of one is not found in the other.
    QTest::newRow("public table in private")
        << QStringLiteral("/rest/v1/rest_authors") << QByteArray("private") << 404
        << QStringLiteral("PGRST205 Could not find the table 'private.rest_authors' in the schema cache");
    QTest::newRow("private table in public")
        << searchTexts << QByteArray() << 404
        << QStringLiteral("PGRST205 Could not find the table 'public.note_search_texts' in the schema cache");
}

void RestSchemasTest::publicStaysTheDefault()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, profile);
    QFETCH(int, status);
    QFETCH(QString, result);

    // An empty profile sends no header at all, which is the case that must fall back to public.
    LocalBackend::Headers headers;
    if (!profile.isEmpty())
        headers.append({"Accept-Profile", profile});
    const auto reply = LocalBackend::instance().request("GET", path, {}, m_bobToken, headers);
    QCOMPARE(reply.status, status);
    // The function answers with a single value, not rows with a name column, so its status is all
    // that is checked.
    if (path.contains(QLatin1String("/rpc/")))
        return;
    if (status == 200) {
        QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("name")).join(QLatin1Char('|')),
                 result);
    } else {
        const QJsonObject error = reply.json().object();
        QCOMPARE(error.value(QStringLiteral("code")).toString() + QLatin1Char(' ') +
                     error.value(QStringLiteral("message")).toString(),
                 result);
    }
}

// The header is given per row because it depends on the method: the function is called by POST, so
// it takes Content-Profile like a write.
void RestSchemasTest::schemaNotExposedIsRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("profile");

    QTest::newRow("read of auth") << QByteArray("GET") << QStringLiteral("/rest/v1/users")
                                  << QByteArray("Accept-Profile") << QByteArray("auth");
    QTest::newRow("write to auth") << QByteArray("POST") << QStringLiteral("/rest/v1/users")
                                   << QByteArray("Content-Profile") << QByteArray("auth");
    QTest::newRow("function of storage") << QByteArray("POST") << QStringLiteral("/rest/v1/rpc/search")
                                         << QByteArray("Content-Profile") << QByteArray("storage");
    // Schema names are compared with case: "Private" is refused although "private" is exposed.
    QTest::newRow("name in another case")
        << QByteArray("GET") << searchTexts << QByteArray("Accept-Profile") << QByteArray("Private");
}

void RestSchemasTest::schemaNotExposedIsRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, profile);

    // POST gets an empty object so that the body is valid JSON and the refusal can only be about
    // the schema.
    const QByteArray body = method == "POST" ? QByteArray("{}") : QByteArray();
    const auto reply = LocalBackend::instance().request(
        method, path, body, m_bobToken, {{header, profile}, {"Content-Type", "application/json"}});
    QCOMPARE(reply.status, 406);
    const QJsonObject error = reply.json().object();
    QCOMPARE(error.value(QStringLiteral("code")).toString(), QStringLiteral("PGRST106"));
    // The name is echoed exactly as sent, so the last row expects "Invalid schema: Private".
    QCOMPARE(error.value(QStringLiteral("message")).toString(),
             QStringLiteral("Invalid schema: ") + QString::fromUtf8(profile));
    QCOMPARE(error.value(QStringLiteral("hint")).toString(),
             QStringLiteral("Only the following schemas are exposed: public, private"));
    // QJsonValue::isNull() is false for a missing key, which reads as undefined. The reply must
    // therefore contain details with an explicit null.
    QVERIFY(error.value(QStringLiteral("details")).isNull());
}

HL_REGISTER_TEST(RestSchemasTest);
#include "tst_rest_schemas.moc"
