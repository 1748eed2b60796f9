// The two long calls of a space against the statement time-out of a signed-in caller (8 s, as the
// client calls them through REST): deleting a space with many chunks (delete_space_complete), and a
// similarity search that compares every readable chunk exactly (match_space_documents asked for more
// matches than its approximate road serves).
// HL_BENCH_SPACE_ROWS sets the chunks per space (default 50,000; 50 per file).
#include "bench_database.h"
#include "support/backend/local_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int spaceDimensions = 1536;
constexpr int chunksPerFile = 50;

int spaceRows()
{
    const int rows = qEnvironmentVariableIntValue("HL_BENCH_SPACE_ROWS");
    return rows > 0 ? rows : 50000;
}

struct SpaceOwner
{
    QString userId;
    QString token;
};

// The owner, and a pool of random embeddings that each new space copies its chunks from (making
// them afresh per space would time the random numbers, not the deletion).
SpaceOwner &spaceOwner()
{
    static SpaceOwner owner = [] {
        auto &backend = hl::test::LocalBackend::instance();
        backend.reset();
        SpaceOwner o;
        o.userId = backend.createUser(QStringLiteral("spaces@example.com"));
        o.token = backend.mintToken(o.userId, QStringLiteral("spaces@example.com"));
        backend.sql(
            QStringLiteral("insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
            {o.userId, QStringLiteral("spaces@example.com"), QStringLiteral("spaces")});
        backend.sql(QStringLiteral("drop table if exists public.bench_embedding_pool"));
        backend.sql(QStringLiteral("create table public.bench_embedding_pool as "
                                   "select n, (select array_agg(random()::real - 0.5) from generate_series(1, DIMS) "
                                   "where n > 0)::extensions.vector(DIMS) as embedding "
                                   "from generate_series(1, $1::int) n")
                        .replace(QLatin1String("DIMS"), QString::number(spaceDimensions)),
                    {spaceRows()});
        return o;
    }();
    return owner;
}

// A space of the owner's with its files, members and chunks; returns its id.
QString makeLargeSpace(int serial)
{
    auto &backend = hl::test::LocalBackend::instance();
    const SpaceOwner &owner = spaceOwner();
    const QString spaceId = backend.sqlValue(
        QStringLiteral("insert into public.spaces (title, storage_id, owner_id, visibility) "
                       "values ($1, $2, $3, 'public') returning id"),
        {QStringLiteral("large %1").arg(serial), QStringLiteral("bench_%1_%2").arg(owner.userId).arg(serial),
         owner.userId});
    backend.sql(QStringLiteral("insert into public.space_files (file_id, space_id, file_name, file_ext, status) "
                               "select $1::text || '_' || f, $2::uuid, 'file ' || f || '.pdf', 'pdf', 'completed' "
                               "from generate_series(0, ($3::int - 1) / $4::int) f"),
                {spaceId, spaceId, spaceRows(), chunksPerFile});
    backend.sql(QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding, metadata) "
                               "select $1::text::uuid, $1::text || '_' || (n / $2::int), 'chunk ' || n, embedding, "
                               "jsonb_build_object('chunk_index', n % $2::int) from public.bench_embedding_pool"),
                {spaceId, chunksPerFile});
    backend.sql(QStringLiteral("vacuum analyze public.space_documents"));
    return spaceId;
}

hl::test::HttpReply callAsOwner(const QString &function, const QJsonObject &arguments)
{
    return hl::test::LocalBackend::instance().request(
        "POST", QStringLiteral("/rest/v1/rpc/") + function,
        QJsonDocument(arguments).toJson(QJsonDocument::Compact), spaceOwner().token,
        {{"Content-Type", "application/json"}});
}

void BM_DeleteSpaceComplete(benchmark::State &state)
{
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString spaceId = makeLargeSpace(++serial);
        state.ResumeTiming();
        const hl::test::HttpReply reply =
            callAsOwner(QStringLiteral("delete_space_complete"), {{QStringLiteral("space_id_param"), spaceId}});
        if (reply.status != 204) {
            const QByteArray message = QByteArray("delete failed: ") + reply.body.left(200);
            state.SkipWithError(message.constData());
            break;
        }
    }
    state.counters["chunks"] = spaceRows();
}
BENCHMARK(BM_DeleteSpaceComplete)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MatchExactFallback(benchmark::State &state)
{
    const QString spaceId = makeLargeSpace(0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-0.5, 0.5);
    for (auto _ : state) {
        state.PauseTiming();
        QJsonArray embedding;
        for (int i = 0; i < spaceDimensions; ++i)
            embedding.append(value(random));
        state.ResumeTiming();
        // More matches than the approximate road serves: every chunk is compared.
        const hl::test::HttpReply reply = callAsOwner(QStringLiteral("match_space_documents"),
                                                      {{QStringLiteral("query_embedding"), embedding},
                                                       {QStringLiteral("match_threshold"), -1.0},
                                                       {QStringLiteral("match_count"), spaceRows() / 10},
                                                       {QStringLiteral("space_ids"), QJsonArray{spaceId}}});
        if (reply.status != 200) {
            const QByteArray message = QByteArray("search failed: ") + reply.body.left(200);
            state.SkipWithError(message.constData());
            break;
        }
    }
    state.counters["chunks"] = spaceRows();
    // What one such search reads, whatever the machine's load.
    QStringList parts;
    for (int i = 0; i < spaceDimensions; ++i)
        parts << QString::number(value(random));
    const QByteArray embedding = (QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']')).toUtf8();
    const QByteArray count = QByteArray::number(spaceRows() / 10);
    const QByteArray ids = (QLatin1Char('{') + spaceId + QLatin1Char('}')).toUtf8();
    const char *values[] = {embedding.constData(), count.constData(), ids.constData()};
    state.counters["buffers/query"] = hl::bench::sharedBuffers(
        hl::bench::sharedDatabase(),
        "select count(*) from public.match_space_documents($1::extensions.vector, -1, $2::int, $3::uuid[])", 3,
        values);
}
BENCHMARK(BM_MatchExactFallback)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
