// Tables and views in public are reachable only through what a migration granted: the platform
// grants nothing by default, so a migration that forgets its grants fails here rather than on a
// hosted project after deployment.
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <exception>

using hl::test::LocalBackend;

namespace {

// A table created the way a migration creates one, with row-level security that lets everybody do
// everything, so only grants decide; dropped again even when the test fails midway.
class UngrantedProbeTable
{
public:
    UngrantedProbeTable()
    {
        LocalBackend::instance().sql(QStringLiteral(
            "create table public.grants_probe (id uuid primary key default gen_random_uuid(), note text);"
            "alter table public.grants_probe enable row level security;"
            "create policy \"anybody\" on public.grants_probe for all to anon, authenticated"
            " using (true) with check (true);"
            "insert into public.grants_probe (note) values ('first');"));
    }

    ~UngrantedProbeTable()
    {
        try {
            LocalBackend::instance().sql(QStringLiteral("drop table if exists public.grants_probe"));
        } catch (const std::exception &error) {
            qWarning("Could not drop the probe table: %s", error.what());
        }
    }

    UngrantedProbeTable(const UngrantedProbeTable &) = delete;
    UngrantedProbeTable &operator=(const UngrantedProbeTable &) = delete;
};

// The names of the relations in public (tables, views, materialized views, foreign and partitioned
// tables) for which `condition` holds; `condition` may use `c.oid`.
QStringList publicRelationsWhere(const QString &condition)
{
    const QList<QStringList> rows = LocalBackend::instance().sql(
        QStringLiteral("select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                       " where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'f', 'p') and (%1)"
                       " order by c.relname")
            .arg(condition));
    QStringList names;
    for (const QStringList &row : rows)
        names << row.value(0);
    return names;
}

} // namespace

class TableGrantsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void ungrantedTableIsRefused_data()
    {
        QTest::addColumn<QString>("grant");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");

        const QByteArray insert = R"({"note":"second"})";
        QTest::newRow("read signed in") << QString() << QByteArray("GET") << QByteArray() << true << 403;
        QTest::newRow("insert signed in") << QString() << QByteArray("POST") << insert << true << 403;
        QTest::newRow("delete signed in") << QString() << QByteArray("DELETE") << QByteArray() << true << 403;
        QTest::newRow("read signed out") << QString() << QByteArray("GET") << QByteArray() << false << 401;
        // The same requests go through once the privilege is there, and only that privilege.
        const QString selectGrant = QStringLiteral("grant select on public.grants_probe to authenticated");
        QTest::newRow("read granted") << selectGrant << QByteArray("GET") << QByteArray() << true << 200;
        QTest::newRow("insert with select granted")
            << selectGrant << QByteArray("POST") << insert << true << 403;
        QTest::newRow("read signed out with signed-in grant")
            << selectGrant << QByteArray("GET") << QByteArray() << false << 401;
    }

    void ungrantedTableIsRefused()
    {
        QFETCH(QString, grant);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);

        auto &backend = LocalBackend::instance();
        const UngrantedProbeTable table;
        if (!grant.isEmpty())
            backend.sql(grant);
        const QString user = backend.createUser(QStringLiteral("grants@example.com"));
        const QString query =
            method == "DELETE" ? QStringLiteral("?note=eq.first") : QStringLiteral("?select=id");
        const hl::test::HttpReply reply = backend.request(
            method, QStringLiteral("/rest/v1/grants_probe") + query, body,
            signedIn ? backend.mintToken(user) : QString(), {{"Content-Type", "application/json"}});

        QVERIFY2(reply.status == status, reply.body.constData());
        if (status != 200)
            QCOMPARE(reply.json().object().value(u"code").toString(), QStringLiteral("42501"));
        // A refused write changed nothing.
        QCOMPARE(backend.sqlValue(QStringLiteral("select string_agg(note, ',') from public.grants_probe")),
                 QStringLiteral("first"));
    }

    // Everything a signed-in user works with can at least be read. A table no user reads (only
    // written, or used by functions) is listed here on purpose, so that a new table without
    // grants does not pass unnoticed.
    void everyRelationIsReadableWhenSignedInOrListedPrivate()
    {
        const QStringList writtenOnly{QStringLiteral("automation_template_usage"),
                                      QStringLiteral("custom_script_usage")};
        QCOMPARE(
            publicRelationsWhere(QStringLiteral("not has_table_privilege('authenticated', c.oid, 'select')")),
            writtenOnly);
    }

    // Signed-out callers reach only what the app shows before sign-in.
    void signedOutCallersReachOnlyTheListedRelations()
    {
        const QStringList signedOut{QStringLiteral("automation_templates"), QStringLiteral("users")};
        QCOMPARE(publicRelationsWhere(QStringLiteral(
                     "has_any_column_privilege('anon', c.oid, 'select, insert, update, references')"
                     " or has_table_privilege('anon', c.oid, 'select, insert, update, delete, truncate,"
                     " references, trigger')")),
                 signedOut);
    }

    // Services and functions work with the service key on every table and view.
    void serviceRoleReachesEveryRelation()
    {
        QCOMPARE(publicRelationsWhere(
                     QStringLiteral("not (has_table_privilege('service_role', c.oid, 'select')"
                                    " and has_table_privilege('service_role', c.oid, 'insert')"
                                    " and has_table_privilege('service_role', c.oid, 'update')"
                                    " and has_table_privilege('service_role', c.oid, 'delete'))")),
                 QStringList());
    }
};

HL_REGISTER_TEST(TableGrantsTest);
#include "tst_table_grants.moc"
