// Items per second through the web-search chat client: a 10 MB answer stream (text pieces, progress
// steps, source lists) served by the fake service on loopback, read to its end per iteration.
#include "base/net/http_client.h"
#include "features/ai/services/chat_service.h"
#include "support/async_wait.h"
#include "support/web_chat_fake/fake_web_chat_server.h"

#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr qsizetype streamBytes = 10 * 1024 * 1024;
constexpr int waitLimitMs = 120000;

hl::test::WebChatScript makeScript()
{
    const QJsonObject source{
        {"title", "검색 결과"}, {"url", "https://a.example/page"}, {"snippet", "요약 문장"}};
    const QJsonObject urls{{"referenced_urls", QJsonArray{source}},
                           {"search_result_urls", QJsonArray{source, source}}};
    const QJsonObject progress{{"step", 2},
                               {"action", "web_search"},
                               {"description", "Searching"},
                               {"details", QJsonObject{{"queries", QJsonArray{"a", "b", "c"}}}}};
    std::mt19937 random(20261214);
    std::discrete_distribution<int> pick{85, 10, 5};
    hl::test::WebChatScript script;
    while (script.body().size() < streamBytes) {
        // Batches keep body() cheap to check.
        for (int i = 0; i < 1000; ++i) {
            switch (pick(random)) {
            case 0:
                script.text(QStringLiteral("검색 결과를 정리하면 "));
                break;
            case 1:
                script.progress(progress);
                break;
            default:
                script.urls(urls);
                break;
            }
        }
    }
    // Large HTTP chunks: the loopback transport pays about 10 ms per chunk whatever its size, which at
    // 16 KB buries the client's own cost (see BM_LoopbackBodyOnly).
    return script.done().splitInto(256 * 1024);
}

QCoro::Task<qsizetype> countItems(QCoro::AsyncGenerator<hl::StreamedResponseData> stream)
{
    qsizetype items = 0;
    QCORO_FOREACH(const hl::StreamedResponseData &item, stream)
    {
        benchmark::DoNotOptimize(item);
        ++items;
    }
    co_return items;
}

void BM_ChatServiceStream(benchmark::State &state)
{
    static const hl::test::WebChatScript script = makeScript();
    hl::test::FakeWebChatServer server;
    server.setScript(script);
    const hl::ChatService service(server.baseUrl());
    qsizetype items = 0;
    for (auto _ : state) {
        items +=
            hl::test::waitFor(countItems(service.sendMessageStream(
                                  QStringLiteral("sk-bench"), QStringLiteral("chat"), QStringLiteral("질문"),
                                  QStringLiteral("OpenAI-4.1"), QStringLiteral("user"))),
                              waitLimitMs);
    }
    state.SetItemsProcessed(items);
    state.SetBytesProcessed(int64_t(state.iterations()) * script.body().size());
}
BENCHMARK(BM_ChatServiceStream)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same body read as plain bytes, without framing or parsing: what the loopback transport and the
// fake cost on their own, the floor under the figure above.
QCoro::Task<qsizetype> countBytes(QUrl url)
{
    hl::HttpClient http;
    hl::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = "{}";
    qsizetype bytes = 0;
    QCORO_FOREACH(const QByteArray &chunk, http.stream(request))
    {
        bytes += chunk.size();
    }
    co_return bytes;
}

void BM_LoopbackBodyOnly(benchmark::State &state)
{
    static const hl::test::WebChatScript script = makeScript();
    hl::test::FakeWebChatServer server;
    server.setScript(script);
    QUrl url = server.baseUrl();
    url.setPath(QStringLiteral("/chat"));
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes += hl::test::waitFor(countBytes(url), waitLimitMs);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LoopbackBodyOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
