// One row change fanned out to 50 signed-in subscribers of the same table, each on its own socket,
// as 50 open board lists would be. Reports the delivery latency per subscriber (commit to callback)
// as p50/p99/max over every delivery; the iteration time is the slowest subscriber's.
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"
#include "bench_database.h"
#include "support/backend/local_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <vector>

using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;
using hl::backend::RealtimeChannel;
using hl::backend::RealtimeClient;
using hl::backend::RealtimeSubscribeStatus;
using hl::test::LocalBackend;

namespace {

constexpr int subscriberCount = 50;
constexpr int waitLimitMs = 30000;

struct Fanout
{
    Fanout()
    {
        LocalBackend &backend = LocalBackend::instance();
        backend.reset();
        for (int i = 0; i < subscriberCount; ++i) {
            const QString email = QStringLiteral("reader%1@example.com").arg(i);
            const QString id = backend.createUser(email);
            backend.sql(QStringLiteral(
                            "insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
                        {id, email, QStringLiteral("reader%1").arg(i)});
            if (i == 0)
                author = id;
            auto client = std::make_unique<RealtimeClient>(backend.url(), backend.anonKey());
            client->setAccessToken(backend.mintToken(id));
            RealtimeChannel *channel = client->channel(QStringLiteral("public:boards:%1").arg(i));
            channel->onPostgresChanges(PostgresChangeEvent::Insert, QStringLiteral("public"),
                                       QStringLiteral("boards"), std::nullopt,
                                       [this](const PostgresChangePayload &) {
                                           latenciesNs.push_back(clock.nsecsElapsed());
                                           ++received;
                                       });
            channel->subscribe([this](RealtimeSubscribeStatus status, const QString &) {
                if (status == RealtimeSubscribeStatus::Subscribed)
                    ++joined;
            });
            clients.push_back(std::move(client));
        }
        waitUntil([this] { return joined == subscriberCount; });
        database = hl::bench::openDatabase();
    }

    template<typename Condition>
    bool waitUntil(Condition done)
    {
        QDeadlineTimer deadline(waitLimitMs);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }

    // Commits one post and waits until every subscriber has it; false when some never did.
    bool postOnce()
    {
        received = 0;
        const QByteArray creator = author.toUtf8();
        const char *values[] = {creator.constData()};
        clock.start();
        PGresult *result = PQexecParams(database.get(),
                                        "insert into public.boards (title, board_name, creator_id) "
                                        "values ('fan-out', 'free', $1)",
                                        1, nullptr, values, nullptr, nullptr, 0);
        const bool inserted = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return inserted && waitUntil([this] { return received == subscriberCount; });
    }

    std::vector<std::unique_ptr<RealtimeClient>> clients;
    QString author;
    hl::bench::Database database;
    QElapsedTimer clock;
    std::vector<qint64> latenciesNs;
    int received = 0;
    int joined = 0;
};

double percentileMs(std::vector<qint64> sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t index = std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())));
    return double(sorted[index]) / 1e6;
}

void BM_RealtimeFanout50(benchmark::State &state)
{
    Fanout fanout;
    if (fanout.joined != subscriberCount || PQstatus(fanout.database.get()) != CONNECTION_OK) {
        state.SkipWithError("the subscribers could not join");
        return;
    }
    fanout.postOnce(); // warm-up: first statements plan, first frames allocate
    fanout.latenciesNs.clear();
    for (auto _ : state) {
        const size_t before = fanout.latenciesNs.size();
        if (!fanout.postOnce()) {
            state.SkipWithError("a subscriber did not get the change");
            return;
        }
        const qint64 slowest =
            *std::max_element(fanout.latenciesNs.begin() + qsizetype(before), fanout.latenciesNs.end());
        state.SetIterationTime(double(slowest) / 1e9);
    }
    state.counters["p50_ms"] = percentileMs(fanout.latenciesNs, 0.50);
    state.counters["p99_ms"] = percentileMs(fanout.latenciesNs, 0.99);
    state.counters["max_ms"] = percentileMs(fanout.latenciesNs, 1.0);
    state.counters["deliveries"] = double(fanout.latenciesNs.size());
}

} // namespace

BENCHMARK(BM_RealtimeFanout50)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
