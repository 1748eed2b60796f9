// Similarity search over many embedded chunks, as the AI chat runs it before each answer:
// match_space_documents over 100,000 chunks of 1536 dimensions (HL_BENCH_VECTOR_ROWS overrides the
// count), first by scanning every chunk, then through an ivfflat index, both in SQL and through the
// local backend's REST gateway.
#include "support/backend/local_backend.h"

#include <QCoreApplication>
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

constexpr int dimensions = 1536;

struct Corpus
{
    QString userId;
    QString token;
    QString spaceIds; // uuid[] literal
    QJsonArray spaceIdList;
    bool indexed = false;
};

int corpusRows()
{
    const int rows = qEnvironmentVariableIntValue("HL_BENCH_VECTOR_ROWS");
    return rows > 0 ? rows : 100000;
}

// Random chunks spread over five public spaces, generated inside the database.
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
        for (int i = 1; i <= 5; ++i) {
            const QString id = backend.sqlValue(
                QStringLiteral("insert into public.spaces (title, storage_id, owner_id, visibility) "
                               "values ($1, $2, $3, 'public') returning id"),
                {QStringLiteral("space %1").arg(i), QStringLiteral("user_%1_%2").arg(c.userId).arg(i),
                 c.userId});
            ids << id;
            c.spaceIdList.append(id);
        }
        c.spaceIds = QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
        backend.sql(
            QStringLiteral(
                "insert into public.space_documents (space_id, file_id, content, embedding, metadata) "
                "select ($1::uuid[])[1 + n % 5], 'file_' || (n / 50), 'chunk ' || n, "
                "  (select array_agg(random()::real - 0.5) from generate_series(1, %1) where n > 0)"
                "    ::extensions.vector(%1), jsonb_build_object('chunk_index', n % 50) "
                "from generate_series(1, $2::int) n")
                .arg(dimensions),
            {c.spaceIds, corpusRows()});
        backend.sql(QStringLiteral("analyze public.space_documents"));
        return c;
    }();
    return data;
}

void ensureIndex(Corpus &c, bool wanted)
{
    if (c.indexed == wanted)
        return;
    auto &backend = hl::test::LocalBackend::instance();
    if (wanted)
        backend.sql(
            QStringLiteral("create index space_documents_embedding_idx on public.space_documents "
                           "using ivfflat (embedding extensions.vector_cosine_ops) with (lists = 100)"));
    else
        backend.sql(QStringLiteral("drop index if exists public.space_documents_embedding_idx"));
    backend.sql(QStringLiteral("analyze public.space_documents"));
    c.indexed = wanted;
}

QString randomVectorText(std::mt19937 &random)
{
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    QStringList parts;
    parts.reserve(dimensions);
    for (int i = 0; i < dimensions; ++i)
        parts << QString::number(value(random));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// One long-lived connection, as the gateway's pool holds them (the fixture's set-up helper connects
// anew for every statement, which would be measured too).
PGconn *connection()
{
    static std::unique_ptr<PGconn, decltype(&PQfinish)> conn = [] {
        const QByteArray info =
            QStringLiteral("host='%1' dbname=postgres user=postgres")
                .arg(hl::test::LocalBackend::instance().dataDir() + QStringLiteral("/run"))
                .toUtf8();
        std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(info.constData()), &PQfinish);
        if (PQstatus(c.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(c.get()));
        return c;
    }();
    return conn.get();
}

qint64 countMatches(const QString &query, const QString &spaceIds)
{
    const QByteArray queryText = query.toUtf8();
    const QByteArray idsText = spaceIds.toUtf8();
    const char *values[] = {queryText.constData(), idsText.constData()};
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(
            connection(),
            "select count(*) from public.match_space_documents($1::extensions.vector, 0.05, 6, $2::uuid[])",
            2, nullptr, values, nullptr, nullptr, 0),
        &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(result.get()));
    return QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
}

void matchInSql(benchmark::State &state, bool indexed)
{
    Corpus &c = corpus();
    ensureIndex(c, indexed);
    std::mt19937 random(42);
    countMatches(randomVectorText(random), c.spaceIds); // the first call loads the module and plans
    qint64 hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString query = randomVectorText(random);
        state.ResumeTiming();
        hits += countMatches(query, c.spaceIds);
    }
    state.counters["rows"] = corpusRows();
    state.counters["hits/query"] = double(hits) / double(state.iterations());
}

void BM_MatchSql_Scan(benchmark::State &state)
{
    matchInSql(state, false);
}
BENCHMARK(BM_MatchSql_Scan)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MatchSql_Ivfflat(benchmark::State &state)
{
    matchInSql(state, true);
}
BENCHMARK(BM_MatchSql_Ivfflat)->Unit(benchmark::kMillisecond)->Iterations(50);

// The client's call: POST /rest/v1/rpc/match_space_documents with the embedding as a JSON array.
void BM_MatchRest_Ivfflat(benchmark::State &state)
{
    Corpus &c = corpus();
    ensureIndex(c, true);
    std::mt19937 random(7);
    auto &backend = hl::test::LocalBackend::instance();
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("query_embedding"),
                                       QJsonDocument::fromJson(randomVectorText(random).toUtf8()).array()},
                                      {QStringLiteral("match_threshold"), 0.05},
                                      {QStringLiteral("match_count"), 6},
                                      {QStringLiteral("space_ids"), c.spaceIdList}})
                .toJson(QJsonDocument::Compact);
        state.ResumeTiming();
        const hl::test::HttpReply reply =
            backend.request("POST", QStringLiteral("/rest/v1/rpc/match_space_documents"), body, c.token,
                            {{"Content-Type", "application/json"}});
        if (reply.status != 200) {
            const QByteArray message = QByteArray("rpc failed: ") + reply.body.left(200);
            state.SkipWithError(message.constData());
            break;
        }
    }
}
BENCHMARK(BM_MatchRest_Ivfflat)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
