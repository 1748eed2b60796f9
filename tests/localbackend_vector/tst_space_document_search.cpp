// Similarity search over space chunks: a small space searched alone or next to a large one gives
// the same chunks an exhaustive comparison gives, a large set always fills the requested count, and a
// chunk added after a large load, or given a new embedding, is found as soon as it is stored.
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
        // The same random chunks and centre splits on every run: the approximate road is checked
        // against one fixed set, never against whatever a run happened to draw.
        backend.sql(QStringLiteral("select setseed(0.25)"));
        // Thirty chunks along axis 0, each a little further off towards axis 1, among random ones.
        backend.sql(
            QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding) "
                           "select $1, 'near', 'near ' || n, "
                           "  (select array_agg(case when i = 1 then 1 when i = 2 then n * 0.02 "
                           "                         else 0 end)::real[] "
                           "   from generate_series(1, %1) i)::extensions.vector "
                           "from generate_series(1, 30) n")
                .arg(dimensions),
            {m_small});
        backend.sql(
            QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding) "
                           "select $1, 'random', 'random ' || n, "
                           "  (select array_agg(random()::real - 0.5) from generate_series(1, %1) "
                           "   where n > 0)::extensions.vector "
                           "from generate_series(1, $2::int) n")
                .arg(dimensions),
            {m_large, largeSpaceChunks});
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

private:
    QJsonArray idsOf(const QStringList &names) const
    {
        QJsonArray ids;
        for (const QString &name : names)
            ids.append(name == QLatin1String("small") ? m_small : m_large);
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
    QString m_large;
};

HL_REGISTER_TEST(SpaceDocumentSearchTest);
#include "tst_space_document_search.moc"
