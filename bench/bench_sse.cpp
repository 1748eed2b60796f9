// Reading a 10 MB event stream that arrives in chunks of random sizes, as the network hands it over.
#include "base/net/data_line_event_reader.h"
#include "base/net/sse_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Feeds one prepared event stream to two readers and reports their time, bytes per second and
// events per pass. The stream and the places where it is cut are made once, on the first call of
// input(), before a timed loop begins, so both benchmarks read the same chunks. Each pass starts
// with a fresh reader and hands it the chunks in stream order, so nothing half read carries over
// from the pass before.
constexpr qsizetype streamBytes = 10 * 1024 * 1024;

// Events shaped like a streamed answer: mostly short text pieces, some progress and source events,
// keep-alive comments, and a few multi-line events with CRLF line ends.
QByteArray makeStream(std::mt19937 &random)
{
    const QList<QByteArray> events{
        "data: {\"text\":\"Hello, \"}\n\n",
        "data: {\"text\":\"\xea\xb2\x80\xec\x83\x89 \xea\xb2\xb0\xea\xb3\xbc\xeb\xa5\xbc "
        "\xec\xa0\x95\xeb\xa6\xac"
        "\xed\x95\x98\xeb\xa9\xb4\"}\n\n",
        "event: progress\nid: 12\ndata: {\"progress\":{\"step\":2,\"action\":\"extract_content\","
        "\"description\":\"Reading "
        "pages\",\"details\":{\"urls\":[\"https://a.example\",\"https://b.example\"]}}}\n\n",
        ": keep-alive\n\n",
        "data: "
        "{\"urls\":{\"referenced_urls\":[{\"title\":\"A\",\"url\":\"https://"
        "a.example\",\"snippet\":\"...\"}],\r\n"
        "data: \"search_result_urls\":[]}}\r\n\r\n",
    };
    // The weights go by position with the list above and add up to 100, so 70 of 100 picks are the
    // short text piece. An event added without a weight here would never be picked.
    std::discrete_distribution<int> pick{70, 15, 5, 5, 5};
    QByteArray stream;
    // The loop stops at the first event that reaches streamBytes, so it overshoots by less than
    // one event. Each is shorter than 512 bytes, so the buffer never has to grow.
    stream.reserve(streamBytes + 512);
    while (stream.size() < streamBytes)
        stream += events[pick(random)];
    return stream;
}

// The chunks are views into the stream's buffer, not copies, so they hold only while that buffer
// lives unchanged.
QList<QByteArrayView> randomChunks(const QByteArray &stream, std::mt19937 &random)
{
    std::uniform_int_distribution<qsizetype> size(1, 16 * 1024);
    QList<QByteArrayView> chunks;
    QByteArrayView rest(stream);
    while (!rest.isEmpty()) {
        // A draw is at least 1, so the loop always ends; the last chunk takes what is left, as 100
        // bytes when 5,000 are drawn.
        const qsizetype take = std::min(size(random), rest.size());
        chunks.append(rest.first(take));
        rest = rest.sliced(take);
    }
    return chunks;
}

struct Input
{
    QByteArray stream;
    QList<QByteArrayView> chunks;
};

const Input &input()
{
    static const Input prepared = [] {
        std::mt19937 random(20261214);
        Input in;
        in.stream = makeStream(random);
        in.chunks = randomChunks(in.stream, random);
        return in;
    }();
    return prepared;
}

void BM_SseReader(benchmark::State &state)
{
    const Input &in = input();
    qsizetype events = 0;
    for (auto _ : state) {
        hl::SseReader reader;
        for (QByteArrayView chunk : in.chunks)
            events += reader.feed(chunk).size();
    }
    benchmark::DoNotOptimize(events);
    state.SetBytesProcessed(int64_t(state.iterations()) * in.stream.size());
    state.counters["events"] = double(events) / double(state.iterations());
}
BENCHMARK(BM_SseReader)->Unit(benchmark::kMillisecond);

void BM_DataLineEventReader(benchmark::State &state)
{
    const Input &in = input();
    qsizetype events = 0;
    for (auto _ : state) {
        hl::DataLineEventReader reader;
        for (QByteArrayView chunk : in.chunks)
            events += reader.feed(chunk).size();
        // Events the reader gives only at the end of the stream count too.
        events += reader.finish().size();
    }
    benchmark::DoNotOptimize(events);
    state.SetBytesProcessed(int64_t(state.iterations()) * in.stream.size());
    state.counters["events"] = double(events) / double(state.iterations());
}
BENCHMARK(BM_DataLineEventReader)->Unit(benchmark::kMillisecond);

} // namespace
