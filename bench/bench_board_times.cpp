// The relative time texts of 10,000 posts: the card's form, and the detail's (goal 10 ms each).
#include "features/board/models/time_utils.h"

#include <QDateTime>
#include <QList>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPosts = 10000;

// Rows carry UTC times, as the backend sends them; from seconds to years ago, so every branch is taken.
QList<QDateTime> postTimes(const QDateTime &now)
{
    QList<QDateTime> times;
    times.reserve(kPosts);
    for (int i = 0; i < kPosts; ++i)
        times.append(now.addSecs(-qint64(i) * qint64(i) * 47));
    return times;
}

void BM_CardTimes(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<QDateTime> times = postTimes(now);
    for (auto _ : state) {
        qsizetype length = 0;
        for (const QDateTime &time : times)
            length += hl::TimeUtils::getDetailedTime(time, time, now).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_CardTimes)->Unit(benchmark::kMillisecond);

void BM_DetailTimes(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<QDateTime> times = postTimes(now);
    for (auto _ : state) {
        qsizetype length = 0;
        for (const QDateTime &time : times)
            length += hl::TimeUtils::getDisplayTime(time, time.addSecs(600), now).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_DetailTimes)->Unit(benchmark::kMillisecond);

} // namespace
