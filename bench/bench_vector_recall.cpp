// How many of the true nearest chunks the space search finds, and how fast. Real embeddings cluster
// by subject, so the corpus is clustered too: 100,000 chunks (HL_BENCH_VECTOR_ROWS) of 1536
// dimensions around 300 topics (HL_BENCH_VECTOR_TOPICS), each topic a point near one of 20 broad
// areas, each chunk its topic plus noise, spread evenly over five spaces. HL_BENCH_VECTOR_NOISE sets
// the noise: at the default 2, chunks of one topic score a cosine similarity of about 1/3, of one
// area about 1/6, others about 0 (the harder end of what related passages score with current text
// embeddings); at 1 the topics are tighter (2/3) and easier to search, at 3 looser (0.18).
// A sixth, small space holds 2,000 chunks (HL_BENCH_VECTOR_SMALL_ROWS) drawn the same way.
// The 50 queries are fresh draws around topics, and each is compared with an exhaustive search, over
// all five spaces, over one of them and over the small one.
//
// Counters: `identical` is the share of queries whose six results are exactly the exhaustive six,
// `recall` the mean share of the exhaustive six that the search found, `buffers/query` the mean
// shared buffers a search touches (whatever the machine's load).
#include "bench_database.h"
#include "support/backend/local_backend.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int dimensions = 1536;
constexpr int areas = 20;
constexpr int queryCount = 50;
constexpr int wanted = 6;

int envInt(const char *name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

double noise()
{
    bool ok = false;
    const double value = qEnvironmentVariable("HL_BENCH_VECTOR_NOISE").toDouble(&ok);
    return ok && value >= 0 ? value : 2.0;
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result run(const QString &sql, const QStringList &params = {})
{
    QList<QByteArray> texts;
    std::vector<const char *> values;
    for (const QString &param : params)
        texts << param.toUtf8();
    for (const QByteArray &text : texts)
        values.push_back(text.constData());
    Result result(PQexecParams(hl::bench::sharedDatabase(), sql.toUtf8().constData(), int(values.size()),
                               nullptr, values.data(), nullptr, nullptr, 0),
                  &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(PQresultErrorMessage(result.get()));
    return result;
}

QStringList column(const Result &result)
{
    QStringList values;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        values << QString::fromUtf8(PQgetvalue(result.get(), row, 0));
    return values;
}

struct Corpus
{
    QString spaceIds; // uuid[] literal of all five spaces
    QString oneSpaceId; // uuid[] literal of the first
    QString smallSpaceId; // uuid[] literal of the small sixth
    QStringList queries;
    QList<QSet<QString>> exact;
    QList<QSet<QString>> exactInOneSpace;
    QList<QSet<QString>> exactInSmallSpace;
};

// The same materialised comparison of every chunk that the search falls back to.
const QString exactSql = QStringLiteral(
    "with scored as materialized (select d.id, d.embedding operator(extensions.<=>) $1::extensions.vector "
    "  as distance from public.space_documents d where d.space_id = any ($2::uuid[])) "
    "select id from scored order by distance, id limit 6");

// Areas, topics and chunks are drawn inside the database from a fixed seed, so every run measures
// the same corpus and queries.
Corpus &corpus()
{
    static Corpus data = [] {
        auto &backend = hl::test::LocalBackend::instance();
        backend.reset();
        Corpus c;
        const QString userId = backend.createUser(QStringLiteral("recall@example.com"));
        backend.sql(
            QStringLiteral("insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
            {userId, QStringLiteral("recall@example.com"), QStringLiteral("recall")});
        QStringList ids;
        for (int i = 1; i <= 5; ++i) {
            ids << backend.sqlValue(
                QStringLiteral("insert into public.spaces (title, storage_id, owner_id, visibility) "
                               "values ($1, $2, $3, 'public') returning id"),
                {QStringLiteral("space %1").arg(i), QStringLiteral("user_%1_%2").arg(userId).arg(i), userId});
        }
        c.spaceIds = QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
        c.oneSpaceId = QLatin1Char('{') + ids.first() + QLatin1Char('}');
        c.smallSpaceId = QLatin1Char('{') +
                         backend.sqlValue(QStringLiteral("insert into public.spaces (title, storage_id, owner_id, "
                                                         "visibility) values ('small', $1, $2, 'public') returning id"),
                                          {QStringLiteral("user_%1_small").arg(userId), userId}) +
                         QLatin1Char('}');

        const int topics = envInt("HL_BENCH_VECTOR_TOPICS", 300);
        // Unnested once per row: subscripting a stored array reads the whole array each time.
        const QString draw = QStringLiteral("(select array_agg(x + $1::real * (random()::real - 0.5::real)) "
                                            "from unnest(tp.v) x)::extensions.vector");
        run(QStringLiteral("select setseed(0.42)"));
        run(QStringLiteral("create temporary table bench_areas as select a, "
                           "  (select array_agg(random()::real - 0.5::real) from generate_series(1, %1) "
                           "   where a >= 0) v from generate_series(0, %2) a")
                .arg(dimensions)
                .arg(areas - 1));
        run(QStringLiteral("create temporary table bench_topics as select t, "
                           "  (select array_agg(x + random()::real - 0.5::real) from unnest(ar.v) x) v "
                           "from generate_series(0, %1) t join bench_areas ar on ar.a = t % %2")
                .arg(topics - 1)
                .arg(areas));
        run(QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding) "
                           "select ($2::uuid[])[1 + n % 5], 'file_' || (n / 50), 'chunk ' || n, %1 "
                           "from generate_series(1, $3::int) n join bench_topics tp on tp.t = n % %2")
                .arg(draw)
                .arg(topics),
            {QString::number(noise()), c.spaceIds, QString::number(envInt("HL_BENCH_VECTOR_ROWS", 100000))});
        run(QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding) "
                           "select ($2::uuid[])[1], 'small_' || (n / 50), 'small chunk ' || n, %1 "
                           "from generate_series(1, $3::int) n join bench_topics tp on tp.t = n % %2")
                .arg(draw)
                .arg(topics),
            {QString::number(noise()), c.smallSpaceId,
             QString::number(envInt("HL_BENCH_VECTOR_SMALL_ROWS", 2000))});
        // Queries about topics spread over the whole set, drawn afresh like the chunks.
        c.queries = column(run(QStringLiteral("select %1::text from generate_series(1, %2) q "
                                              "join bench_topics tp on tp.t = (q * 7919) % %3 order by q")
                                   .arg(draw)
                                   .arg(queryCount)
                                   .arg(topics),
                               {QString::number(noise())}));
        run(QStringLiteral("vacuum analyze public.space_documents"));
        run(QStringLiteral("vacuum analyze private.space_document_cells"));
        for (const QString &query : c.queries) {
            const QStringList ids = column(run(exactSql, {query, c.spaceIds}));
            c.exact << QSet<QString>(ids.begin(), ids.end());
            const QStringList inOne = column(run(exactSql, {query, c.oneSpaceId}));
            c.exactInOneSpace << QSet<QString>(inOne.begin(), inOne.end());
            const QStringList inSmall = column(run(exactSql, {query, c.smallSpaceId}));
            c.exactInSmallSpace << QSet<QString>(inSmall.begin(), inSmall.end());
        }
        return c;
    }();
    return data;
}

// The search as the chat runs it, over all five spaces or one of them.
const QString matchSql = QStringLiteral(
    "select id from public.match_space_documents($1::extensions.vector, -1, 6, $2::uuid[])");

void measureMatch(benchmark::State &state, const QString &spaceIds, const QList<QSet<QString>> &exact)
{
    Corpus &c = corpus();
    int identical = 0;
    int found = 0;
    for (qsizetype q = 0; q < c.queries.size(); ++q) {
        const QStringList ids = column(run(matchSql, {c.queries.at(q), spaceIds}));
        const QSet<QString> got(ids.begin(), ids.end());
        identical += got == exact.at(q) ? 1 : 0;
        found += int(QSet<QString>(got).intersect(exact.at(q)).size());
    }

    qsizetype next = 0;
    for (auto _ : state) {
        run(matchSql, {c.queries.at(next), spaceIds});
        next = (next + 1) % c.queries.size();
    }
    state.counters["identical"] = double(identical) / double(c.queries.size());
    state.counters["recall"] = double(found) / double(c.queries.size() * wanted);

    constexpr int sampled = 10;
    const QByteArray idsText = spaceIds.toUtf8();
    double buffers = 0;
    for (int q = 0; q < sampled; ++q) {
        const QByteArray queryText = c.queries.at(q).toUtf8();
        const char *values[] = {queryText.constData(), idsText.constData()};
        buffers += hl::bench::sharedBuffers(hl::bench::sharedDatabase(), matchSql.toUtf8().constData(), 2, values);
    }
    state.counters["buffers/query"] = buffers / sampled;
}

void BM_MatchSearch_Clustered_AllSpaces(benchmark::State &state)
{
    measureMatch(state, corpus().spaceIds, corpus().exact);
}
BENCHMARK(BM_MatchSearch_Clustered_AllSpaces)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MatchSearch_Clustered_OneSpace(benchmark::State &state)
{
    measureMatch(state, corpus().oneSpaceId, corpus().exactInOneSpace);
}
BENCHMARK(BM_MatchSearch_Clustered_OneSpace)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MatchSearch_Clustered_SmallSpace(benchmark::State &state)
{
    measureMatch(state, corpus().smallSpaceId, corpus().exactInSmallSpace);
}
BENCHMARK(BM_MatchSearch_Clustered_SmallSpace)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
