// One new board post fanned out to 50 and to 1,000 signed-in subscribers, each a user of their own on
// a socket of their own, as that many open app windows would be. Each follows the board lists' feed
// (`board_changes`, which names every changed post to every reader) the way a live board list does:
// every event on the feed, no filter, on a channel named after the list's view. An app window has
// an event loop of its own; here the subscribers share a few threads (each with its own loop), so
// that what is measured is the server's fan-out and not one loop walking a thousand sockets in turn.
// Reports the delivery latency per subscriber (commit to callback) as p50/p99/max over every
// delivery; the iteration time is the slowest subscriber's. Goal: p99 at most 50 ms with 1,000.
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"
#include "bench_database.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/resource.h>

using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;
using hl::backend::RealtimeChannel;
using hl::backend::RealtimeClient;
using hl::backend::RealtimeSubscribeStatus;
using hl::test::createMember;
using hl::test::LocalBackend;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int waitLimitMs = 60000;
constexpr int largestFanout = 1000;
constexpr int clientThreads = 8;

// Every subscriber's socket is a descriptor here and one in the backend (a child, which inherits the
// limit); the usual soft limit of 1024 is too low for a thousand of them, so it is raised as far as
// the hard limit allows before the backend starts.
bool allowOpenFiles(rlim_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return false;
    }
    return limit.rlim_cur >= wanted;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Takes `count` from the semaphore, meanwhile serving this thread's events (the backend's output).
bool take(QSemaphore &semaphore, int count)
{
    const QDeadlineTimer deadline(waitLimitMs);
    while (!semaphore.tryAcquire(count, 1)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// A thread with its own event loop and the subscribers it serves (children of `home`).
struct ClientThread
{
    ClientThread()
    {
        home->moveToThread(&thread);
        thread.start();
    }
    ~ClientThread()
    {
        QMetaObject::invokeMethod(
            home.get(), [this] { qDeleteAll(home->children()); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    QThread thread;
    std::unique_ptr<QObject> home = std::make_unique<QObject>();
};

struct Fanout
{
    explicit Fanout(int count) : subscriberCount(count)
    {
        LocalBackend &backend = LocalBackend::instance();
        backend.reset();
        for (int i = 0; i < clientThreads; ++i)
            threads.push_back(std::make_unique<ClientThread>());
        for (int i = 0; i < subscriberCount; ++i) {
            const QString id = createMember(QStringLiteral("reader%1").arg(i));
            if (i == 0)
                author = id;
            QObject *home = threads[size_t(i) % threads.size()]->home.get();
            QMetaObject::invokeMethod(
                home,
                [this, home, i, url = backend.url(), key = backend.anonKey(), token = backend.mintToken(id)] {
                    subscribe(home, i, url, key, token);
                },
                Qt::BlockingQueuedConnection);
        }
        ready = take(joined, subscriberCount);
        database = hl::bench::openDatabase();
    }

    // In the subscriber's thread.
    void subscribe(QObject *home, int index, const QUrl &url, const QString &key, const QString &token)
    {
        auto *client = new RealtimeClient(url, key, home);
        client->setAccessToken(token);
        RealtimeChannel *channel = client->channel(QStringLiteral("public:board_posts:%1").arg(index));
        channel->onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"),
                                   QStringLiteral("board_changes"), std::nullopt,
                                   [this](const PostgresChangePayload &) {
                                       const qint64 latency = nowNs() - committingNs;
                                       {
                                           std::lock_guard lock(latencyMutex);
                                           latenciesNs.push_back(latency);
                                       }
                                       received.release();
                                   });
        channel->subscribe([this](RealtimeSubscribeStatus status, const QString &) {
            if (status == RealtimeSubscribeStatus::Subscribed)
                joined.release();
        });
    }

    // Commits one post and waits until every subscriber has it; false when some never did.
    bool postOnce()
    {
        const QByteArray creator = author.toUtf8();
        const char *values[] = {creator.constData()};
        committingNs = nowNs();
        PGresult *result = PQexecParams(database.get(),
                                        "insert into public.boards (title, board_name, creator_id) "
                                        "values ('fan-out', 'free', $1)",
                                        1, nullptr, values, nullptr, nullptr, 0);
        const bool inserted = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return inserted && take(received, subscriberCount);
    }

    size_t deliveries()
    {
        std::lock_guard lock(latencyMutex);
        return latenciesNs.size();
    }

    qint64 slowestSince(size_t first)
    {
        std::lock_guard lock(latencyMutex);
        return *std::max_element(latenciesNs.begin() + qsizetype(first), latenciesNs.end());
    }

    std::vector<qint64> latencies()
    {
        std::lock_guard lock(latencyMutex);
        return latenciesNs;
    }

    void clearLatencies()
    {
        std::lock_guard lock(latencyMutex);
        latenciesNs.clear();
    }

    const int subscriberCount;
    QString author;
    hl::bench::Database database;
    std::atomic<qint64> committingNs = 0;
    std::mutex latencyMutex;
    std::vector<qint64> latenciesNs;
    QSemaphore joined;
    QSemaphore received;
    bool ready = false;
    // Last, so that the subscribers go before anything their callbacks touch.
    std::vector<std::unique_ptr<ClientThread>> threads;
};

double percentileMs(std::vector<qint64> sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t index = std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())));
    return double(sorted[index]) / 1e6;
}

void BM_RealtimeFanout(benchmark::State &state)
{
    const int subscriberCount = int(state.range(0));
    if (!allowOpenFiles(rlim_t(largestFanout) * 2 + 256)) {
        state.SkipWithError("the open-file limit is too low for this many sockets (ulimit -n)");
        return;
    }
    Fanout fanout(subscriberCount);
    if (!fanout.ready || PQstatus(fanout.database.get()) != CONNECTION_OK) {
        state.SkipWithError("the subscribers could not join");
        return;
    }
    fanout.postOnce(); // warm-up: first statements plan, first frames allocate
    fanout.clearLatencies();
    for (auto _ : state) {
        const size_t before = fanout.deliveries();
        if (!fanout.postOnce()) {
            state.SkipWithError("a subscriber did not get the change");
            return;
        }
        state.SetIterationTime(double(fanout.slowestSince(before)) / 1e9);
    }
    const std::vector<qint64> all = fanout.latencies();
    state.counters["p50_ms"] = percentileMs(all, 0.50);
    state.counters["p99_ms"] = percentileMs(all, 0.99);
    state.counters["max_ms"] = percentileMs(all, 1.0);
    state.counters["deliveries"] = double(all.size());
}

} // namespace

BENCHMARK(BM_RealtimeFanout)
    ->ArgName("subscribers")
    ->Arg(50)
    ->Arg(largestFanout)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
