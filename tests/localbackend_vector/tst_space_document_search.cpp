// Similarity search over space chunks: a small space searched alone or next to a large one, a space
// just large enough for the approximate road, and a large ask from a large space give the same chunks
// an exhaustive comparison gives; a large set always fills the requested count; a chunk added after a
// large load, or given a new embedding, is found as soon as it is stored; and chunks removed in any
// way take their cells with them.
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using hl::test::LocalBackend;

namespace {

constexpr int dimensions = 1536;
// Far more chunks than the search compares one by one, so the large space takes the approximate road.
constexpr int largeSpaceChunks = 10100;
// Just past the chunks compared one by one: the approximate road, with few cells to rank.
constexpr int middleSpaceRandomChunks = 600;

// A unit vector along one axis; chunks of the small space lie close to axis 0.
QJsonArray axis(int index)
{
    QJsonArray values;
    for (int i = 0; i < dimensions; ++i)
        values.append(i == index ? 1.0 : 0.0);
    return values;
}

QString vectorText(const QJsonArray &values)
{
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

} // namespace

class SpaceDocumentSearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        LocalBackend &backend = LocalBackend::instance();
        backend.reset();
        m_owner = backend.createUser(QStringLiteral("owner@example.com"));
        backend.sql(
            QStringLiteral("insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
            {m_owner, QStringLiteral("owner@example.com"), QStringLiteral("owner")});
        const QString insertSpace =
            QStringLiteral("insert into public.spaces (title, storage_id, owner_id, visibility) "
                           "values ($1, $2, $3, $4) returning id");
        m_small =
            backend.sqlValue(insertSpace, {QStringLiteral("small"), QStringLiteral("user_%1_1").arg(m_owner),
                                           m_owner, QStringLiteral("private")});
        m_large =
            backend.sqlValue(insertSpace, {QStringLiteral("large"), QStringLiteral("user_%1_2").arg(m_owner),
                                           m_owner, QStringLiteral("public")});
        m_middle =
            backend.sqlValue(insertSpace, {QStringLiteral("middle"), QStringLiteral("user_%1_3").arg(m_owner),
                                           m_owner, QStringLiteral("private")});
        // The same random chunks and centre splits on every run: the approximate road is checked
        // against one fixed set, never against whatever a run happened to draw.
        backend.sql(QStringLiteral("select setseed(0.25)"));
        // Thirty chunks along axis 0, each a little further off towards axis 1, among random ones.
        for (const QString &space : {m_small, m_middle})
            addNearChunks(space);
        addRandomChunks(m_large, largeSpaceChunks);
        addRandomChunks(m_middle, middleSpaceRandomChunks);
        backend.sql(QStringLiteral("analyze public.space_documents"));
    }

    void resultMatchesExhaustiveComparison_data()
    {
        QTest::addColumn<QStringList>("spaces");
        QTest::addColumn<int>("axisIndex");
        QTest::addColumn<int>("count");
        QTest::newRow("small space alone") << QStringList{QStringLiteral("small")} << 0 << 6;
        QTest::newRow("small space next to a large one")
            << QStringList{QStringLiteral("small"), QStringLiteral("large")} << 0 << 6;
        QTest::newRow("more than the small space holds") << QStringList{QStringLiteral("small")} << 0 << 50;
        QTest::newRow("a space just past the exact limit") << QStringList{QStringLiteral("middle")} << 0 << 6;
        QTest::newRow("more matches than the approximate road serves")
            << QStringList{QStringLiteral("large")} << 3 << 150;
        QTest::newRow("nothing asked for")
            << QStringList{QStringLiteral("small"), QStringLiteral("large")} << 0 << 0;
    }

    void resultMatchesExhaustiveComparison()
    {
        QFETCH(QStringList, spaces);
        QFETCH(int, axisIndex);
        QFETCH(int, count);
        const QJsonArray spaceIds = idsOf(spaces);
        const QJsonArray found = search(axis(axisIndex), -1.0, count, spaceIds);
        QStringList foundIds;
        for (const QJsonValue &row : found)
            foundIds << QString::number(row.toObject().value(QStringLiteral("id")).toInteger());
        QCOMPARE(foundIds, exhaustive(axis(axisIndex), count, spaceIds));
    }

    // Whatever the index finds first, a large set of chunks fills the requested count, best first.
    void largeSetFillsTheCount()
    {
        const QJsonArray found = search(axis(7), -1.0, 8, idsOf({QStringLiteral("large")}));
        QCOMPARE(found.size(), 8);
        double previous = 2.0;
        for (const QJsonValue &row : found) {
            const double similarity = row.toObject().value(QStringLiteral("similarity")).toDouble();
            QVERIFY(similarity <= previous);
            previous = similarity;
        }
    }

    // A chunk stored by its owner after the load, as ingest stores one, is the best match at once.
    void chunkAddedLaterIsFound()
    {
        LocalBackend &backend = LocalBackend::instance();
        const QJsonObject chunk{{QStringLiteral("space_id"), m_large},
                                {QStringLiteral("file_id"), QStringLiteral("later")},
                                {QStringLiteral("content"), QStringLiteral("added later")},
                                {QStringLiteral("embedding"), vectorText(axis(5))}};
        const auto stored =
            backend.request("POST", QStringLiteral("/rest/v1/space_documents"),
                            QJsonDocument(chunk).toJson(QJsonDocument::Compact), backend.mintToken(m_owner),
                            {{"Content-Type", "application/json"}});
        QCOMPARE(stored.status, 201);

        const QJsonArray found =
            search(axis(5), -1.0, 6, idsOf({QStringLiteral("small"), QStringLiteral("large")}));
        QCOMPARE(found.size(), 6);
        QCOMPARE(found.first().toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("added later"));
    }

    // A chunk given another embedding is found by the new one.
    void chunkWithNewEmbeddingIsFound()
    {
        LocalBackend::instance().sql(
            QStringLiteral("update public.space_documents set embedding = $1::extensions.vector "
                           "where content = 'random 5'"),
            {vectorText(axis(9))});

        const QJsonArray found =
            search(axis(9), -1.0, 6, idsOf({QStringLiteral("small"), QStringLiteral("large")}));
        QCOMPARE(found.size(), 6);
        QCOMPARE(found.first().toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("random 5"));
    }

    // However chunks go, their cells go with them, and every chunk left keeps exactly one: a cell
    // left behind would take a place among the few compared exactly, a chunk without one is never
    // found by the approximate road.
    void removedChunksTakeTheirCells_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::newRow("a file's chunks deleted by their owner") << QStringLiteral("file");
        QTest::newRow("the space deleted by its owner") << QStringLiteral("space");
        QTest::newRow("the owner's account deleted") << QStringLiteral("account");
    }

    void removedChunksTakeTheirCells()
    {
        QFETCH(QString, removal);
        LocalBackend &backend = LocalBackend::instance();
        const QString email = QStringLiteral("%1@example.com").arg(removal);
        const QString owner = backend.createUser(email);
        backend.sql(
            QStringLiteral("insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
            {owner, email, removal});
        const QString space = backend.sqlValue(
            QStringLiteral("insert into public.spaces (title, storage_id, owner_id, visibility) "
                           "values ($1, $2, $3, 'private') returning id"),
            {removal, QStringLiteral("user_%1_1").arg(owner), owner});
        addNearChunks(space);
        addRandomChunks(space, 40);
        QCOMPARE(cellCount(space), 70);
        const QString token = backend.mintToken(owner, email);

        if (removal == QLatin1String("file")) {
            const auto reply = backend.request(
                "DELETE", QStringLiteral("/rest/v1/space_documents?space_id=eq.%1&file_id=eq.near").arg(space), {},
                token);
            QCOMPARE(reply.status, 204);
            QCOMPARE(cellCount(space), 40);
        } else if (removal == QLatin1String("space")) {
            const auto reply = backend.request(
                "POST", QStringLiteral("/rest/v1/rpc/delete_space_complete"),
                QJsonDocument(QJsonObject{{QStringLiteral("space_id_param"), space}}).toJson(QJsonDocument::Compact),
                token, {{"Content-Type", "application/json"}});
            QCOMPARE(reply.status, 204);
            QCOMPARE(cellCount(space), 0);
        } else {
            backend.sql(QStringLiteral("delete from auth.users where id = $1"), {owner});
            QCOMPARE(cellCount(space), 0);
        }

        QCOMPARE(backend.sqlValue(QStringLiteral(
                     "select count(*) from private.space_document_cells x "
                     "where not exists (select 1 from public.space_documents d where d.id = x.document_id)")),
                 QStringLiteral("0"));
        // Each centre holds a cell for each of its chunks and nothing else.
        QCOMPARE(backend.sqlValue(QStringLiteral(
                     "select count(*) from public.space_documents d "
                     "where (select count(*) from private.space_document_cells x where x.document_id = d.id) <> 1")),
                 QStringLiteral("0"));
        QCOMPARE(backend.sqlValue(QStringLiteral(
                     "select count(*) from private.space_document_cells x "
                     "where not exists (select 1 from private.space_document_centres c where c.centre = x.centre)")),
                 QStringLiteral("0"));
    }

private:
    static void addNearChunks(const QString &space)
    {
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding) "
                           "select $1, 'near', 'near ' || n, "
                           "  (select array_agg(case when i = 1 then 1 when i = 2 then n * 0.02 "
                           "                         else 0 end)::real[] "
                           "   from generate_series(1, %1) i)::extensions.vector "
                           "from generate_series(1, 30) n")
                .arg(dimensions),
            {space});
    }

    static void addRandomChunks(const QString &space, int count)
    {
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding) "
                           "select $1, 'random', 'random ' || n, "
                           "  (select array_agg(random()::real - 0.5) from generate_series(1, %1) "
                           "   where n > 0)::extensions.vector "
                           "from generate_series(1, $2::int) n")
                .arg(dimensions),
            {space, count});
    }

    static int cellCount(const QString &space)
    {
        return LocalBackend::instance()
            .sqlValue(QStringLiteral("select count(*) from private.space_document_cells where space_id = $1"),
                      {space})
            .toInt();
    }

    QJsonArray idsOf(const QStringList &names) const
    {
        QJsonArray ids;
        for (const QString &name : names)
            ids.append(name == QLatin1String("small")    ? m_small
                       : name == QLatin1String("middle") ? m_middle
                                                         : m_large);
        return ids;
    }

    QJsonArray search(const QJsonArray &embedding, double threshold, int count, const QJsonArray &spaceIds)
    {
        LocalBackend &backend = LocalBackend::instance();
        const QJsonObject arguments{{QStringLiteral("query_embedding"), embedding},
                                    {QStringLiteral("match_threshold"), threshold},
                                    {QStringLiteral("match_count"), count},
                                    {QStringLiteral("space_ids"), spaceIds}};
        const auto reply =
            backend.request("POST", QStringLiteral("/rest/v1/rpc/match_space_documents"),
                            QJsonDocument(arguments).toJson(QJsonDocument::Compact),
                            backend.mintToken(m_owner), {{"Content-Type", "application/json"}});
        if (reply.status != 200)
            qWarning("search failed: %d %s", reply.status, reply.body.constData());
        return reply.json().array();
    }

    // The nearest chunks by comparing every one, in the database, without any index.
    QStringList exhaustive(const QJsonArray &embedding, int count, const QJsonArray &spaceIds)
    {
        QStringList ids;
        for (const QJsonValue &id : spaceIds)
            ids << id.toString();
        const QList<QStringList> rows = LocalBackend::instance().sql(
            QStringLiteral("with scored as materialized ("
                           "  select id, embedding operator(extensions.<=>) $1::extensions.vector as distance"
                           "  from public.space_documents where space_id = any ($2::uuid[])) "
                           "select id from scored order by distance, id limit $3"),
            {vectorText(embedding), QString(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')),
             count});
        QStringList result;
        for (const QStringList &row : rows)
            result << row.first();
        return result;
    }

    QString m_owner;
    QString m_small;
    QString m_middle;
    QString m_large;
};

HL_REGISTER_TEST(SpaceDocumentSearchTest);
#include "tst_space_document_search.moc"
