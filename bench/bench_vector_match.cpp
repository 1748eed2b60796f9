// Similarity search over many embedded chunks, as the AI chat runs it before each answer:
// match_space_documents over 100,000 chunks of 1536 dimensions spread over five spaces
// (HL_BENCH_VECTOR_ROWS overrides the count), plus a small space of 2,000 chunks and a medium one of
// 10,000. Each search reads the cells of its spaces in the centres nearest the query, so a smaller
// space reads less. BM_ExhaustiveSql_AllSpaces is what the large search costs comparing every chunk.
#include "bench_database.h"
#include "support/backend/local_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <random>
#include <stdexcept>

namespace {

// Times a similarity search in the database three ways: the search function through SQL, a plain
// comparison of every chunk through SQL, and the function through the REST endpoint. All
// benchmarks share one corpus, which the first call of corpus() builds before any timing,
// whichever benchmark comes first. The SQL ones go through runSql, which warms up, times fresh
// random queries with countRows, and then samples buffer use outside the timed loop. The REST one
// builds its own request bodies and stops at the first failed reply.
constexpr int dimensions = 1536;
constexpr int smallSpaceRows = 2000;
constexpr int mediumSpaceRows = 10000;

// The five large spaces are kept twice: as an array literal for SQL parameters and as a JSON list
// for the REST body.
struct Corpus
{
    QString userId;
    QString token;
    QString largeSpaceIds; // uuid[] literals
    QString smallSpaceIds;
    QString mediumSpaceIds;
    QJsonArray largeSpaceIdList;
};

int corpusRows()
{
    // An unset variable or one that is no number reads as 0, so these, zero and negative values
    // all give the default.
    const int rows = qEnvironmentVariableIntValue("HL_BENCH_VECTOR_ROWS");
    return rows > 0 ? rows : 100000;
}

QString uuidArray(const QStringList &ids)
{
    // Joins without quoting, as {a,b}, which is enough for UUIDs because they hold no commas,
    // braces or spaces.
    return QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Random chunks generated inside the database, each space in one statement.
Corpus &corpus()
{
    static Corpus data = [] {
        auto &backend = hl::test::LocalBackend::instance();
        backend.reset();
        Corpus c;
        c.userId = backend.createUser(QStringLiteral("bench@example.com"));
        c.token = backend.mintToken(c.userId, QStringLiteral("bench@example.com"));
        backend.sql(
            QStringLiteral("insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
            {c.userId, QStringLiteral("bench@example.com"), QStringLiteral("bench")});
        QStringList ids;
        // The order fixes the roles: spaces 1 to 5 are the large set, the sixth (index 5) is the
        // small one and the seventh (index 6) the medium one.
        for (int i = 1; i <= 7; ++i) {
            ids << backend.sqlValue(
                QStringLiteral("insert into public.spaces (title, storage_id, owner_id, visibility) "
                               "values ($1, $2, $3, 'public') returning id"),
                {QStringLiteral("space %1").arg(i), QStringLiteral("user_%1_%2").arg(c.userId).arg(i),
                 c.userId});
        }
        const QStringList large = ids.mid(0, 5);
        for (const QString &id : large)
            c.largeSpaceIdList.append(id);
        c.largeSpaceIds = uuidArray(large);
        c.smallSpaceIds = uuidArray({ids.at(5)});
        c.mediumSpaceIds = uuidArray({ids.at(6)});
        // Rows go round the given spaces by n: with five, n = 1 lands in the second and n = 5 in
        // the first. The `where n > 0` is always true, but it ties the inner select to the outer
        // row; without it PostgreSQL could draw one vector and give it to every chunk. DIMS is
        // replaced in the text because a type's size cannot be a query parameter. Integer division
        // puts chunk 49 in file_0 and chunk 50 in file_1 with chunk_index 0.
        const QString insert =
            QStringLiteral(
                "insert into public.space_documents (space_id, file_id, content, embedding, metadata) "
                "select ($1::uuid[])[1 + n % cardinality($1::uuid[])], 'file_' || (n / 50), 'chunk ' || n, "
                "  (select array_agg(random()::real - 0.5) from generate_series(1, DIMS) where n > 0)"
                "    ::extensions.vector(DIMS), jsonb_build_object('chunk_index', n % 50) "
                "from generate_series(1, $2::int) n")
                .replace(QLatin1String("DIMS"), QString::number(dimensions));
        backend.sql(insert, {c.largeSpaceIds, corpusRows()});
        backend.sql(insert, {c.smallSpaceIds, smallSpaceRows});
        backend.sql(insert, {c.mediumSpaceIds, mediumSpaceRows});
        // Visibility as autovacuum leaves it, so counting chunks and reading cells read btrees alone.
        backend.sql(QStringLiteral("vacuum analyze public.space_documents"));
        // VACUUM cannot run inside a transaction block, so each table gets a statement of its own.
        backend.sql(QStringLiteral("vacuum analyze private.space_document_cells"));
        return c;
    }();
    return data;
}

// The form [x,y,...] is both a pgvector literal and a JSON array, so the SQL and the REST
// benchmarks can share it.
QString randomVectorText(std::mt19937 &random)
{
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    QStringList parts;
    parts.reserve(dimensions);
    for (int i = 0; i < dimensions; ++i)
        parts << QString::number(value(random));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The statement must take the query vector as $1 and the space ids as $2, and return a count: that
// is always one row, so reading row 0 needs no check. A failed statement throws, and the result is
// still cleared on the way out.
qint64 countRows(const char *sql, const QString &query, const QString &spaceIds)
{
    const QByteArray queryText = query.toUtf8();
    const QByteArray idsText = spaceIds.toUtf8();
    const char *values[] = {queryText.constData(), idsText.constData()};
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(hl::bench::sharedDatabase(), sql, 2, nullptr, values, nullptr, nullptr, 0), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(result.get()));
    return QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
}

// Mean shared buffers of a few further queries.
double buffersPerQuery(const char *sql, const QString &spaceIds, std::mt19937 &random)
{
    constexpr int queries = 5;
    const QByteArray idsText = spaceIds.toUtf8();
    double buffers = 0;
    for (int i = 0; i < queries; ++i) {
        // Held in a variable because `values` keeps only a pointer to the text, which must last
        // through the call.
        const QByteArray queryText = randomVectorText(random).toUtf8();
        const char *values[] = {queryText.constData(), idsText.constData()};
        buffers += hl::bench::sharedBuffers(hl::bench::sharedDatabase(), sql, 2, values);
    }
    return buffers / queries;
}

// The threshold 0.05 and the limit 6 also stand in exhaustiveSql and in the REST body; change them
// together, or the figures no longer compare.
const char *const matchSql =
    "select count(*) from public.match_space_documents($1::extensions.vector, 0.05, 6, $2::uuid[])";

// Every chunk of the spaces compared, as the search ran before it had an index.
const char *const exhaustiveSql =
    "with scored as materialized (select d.id, d.embedding operator(extensions.<=>) $1::extensions.vector "
    "  as distance from public.space_documents d where d.space_id = any ($2::uuid[])) "
    "select count(*) from (select id from scored where 1 - distance >= 0.05 order by distance limit 6) n";

void runSql(benchmark::State &state, const char *sql, const QString &spaceIds, int rows)
{
    // The fixed seed gives each SQL benchmark the same vectors, so the exhaustive run's ten timed
    // queries are the first ten of the indexed run over the same spaces.
    std::mt19937 random(42);
    countRows(sql, randomVectorText(random), spaceIds); // the first call loads the module and plans
    qint64 hits = 0;
    for (auto _ : state) {
        // Drawing and printing 1,536 numbers is kept off the clock.
        state.PauseTiming();
        const QString query = randomVectorText(random);
        state.ResumeTiming();
        hits += countRows(sql, query, spaceIds);
    }
    state.counters["rows"] = rows;
    // At most 6. Cosines of such random vectors spread around 0 by about 1/sqrt(1536) = 0.026, so
    // roughly 2.5% of chunks pass 0.05: some 50 of 2,000, enough to fill the limit even in the
    // small space.
    state.counters["hits/query"] = double(hits) / double(state.iterations());
    // Runs after the timed loop and draws further vectors from the same generator, so these
    // queries are not the timed ones.
    state.counters["buffers/query"] = buffersPerQuery(sql, spaceIds, random);
}

void BM_MatchSql_AllSpaces(benchmark::State &state)
{
    runSql(state, matchSql, corpus().largeSpaceIds, corpusRows());
}
BENCHMARK(BM_MatchSql_AllSpaces)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ExhaustiveSql_AllSpaces(benchmark::State &state)
{
    runSql(state, exhaustiveSql, corpus().largeSpaceIds, corpusRows());
}
BENCHMARK(BM_ExhaustiveSql_AllSpaces)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MatchSql_SmallSpace(benchmark::State &state)
{
    runSql(state, matchSql, corpus().smallSpaceIds, smallSpaceRows);
}
BENCHMARK(BM_MatchSql_SmallSpace)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MatchSql_MediumSpace(benchmark::State &state)
{
    runSql(state, matchSql, corpus().mediumSpaceIds, mediumSpaceRows);
}
BENCHMARK(BM_MatchSql_MediumSpace)->Unit(benchmark::kMillisecond)->Iterations(20);

// The client's call: POST /rest/v1/rpc/match_space_documents with the embedding as a JSON array.
void BM_MatchRest_AllSpaces(benchmark::State &state)
{
    Corpus &c = corpus();
    std::mt19937 random(7);
    auto &backend = hl::test::LocalBackend::instance();
    for (auto _ : state) {
        state.PauseTiming();
        // The vector text is parsed back so that the embedding travels as JSON numbers, not as one
        // string. All of this happens while the clock is paused.
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("query_embedding"),
                                       QJsonDocument::fromJson(randomVectorText(random).toUtf8()).array()},
                                      {QStringLiteral("match_threshold"), 0.05},
                                      {QStringLiteral("match_count"), 6},
                                      {QStringLiteral("space_ids"), c.largeSpaceIdList}})
                .toJson(QJsonDocument::Compact);
        state.ResumeTiming();
        // Timed from sending the request to having the reply. There is no warm-up call here, so
        // the first request counts as well.
        const hl::test::HttpReply reply =
            backend.request("POST", QStringLiteral("/rest/v1/rpc/match_space_documents"), body, c.token,
                            {{"Content-Type", "application/json"}});
        if (reply.status != 200) {
            const QByteArray message = QByteArray("rpc failed: ") + reply.body.left(200);
            state.SkipWithError(message.constData());
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
}
BENCHMARK(BM_MatchRest_AllSpaces)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
