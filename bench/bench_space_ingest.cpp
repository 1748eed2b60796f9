// One long document into a space: a 300-page text (about 1.2 million characters) split into chunks,
// embedded by an embeddings service that takes 20 ms per request, and stored with its file row. The
// counters compare the run with the time the service itself spent answering: embedding in batches
// keeps the run within twice that time.
#include "event_loop_wait.h"
#include "features/spaces/services/space_content_processor.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/backend/local_backend.h"
#include "support/llm_fakes/fake_http_server.h"
#include "support/spaces/spaces_user.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int answerDelayMs = 20;
constexpr int pages = 300;
constexpr int waitLimitMs = 600000;

// About 4,000 characters a page, in paragraphs of a few sentences.
QString document()
{
    QString text;
    for (int page = 0; page < pages; ++page) {
        for (int paragraph = 0; paragraph < 8; ++paragraph) {
            text += QStringLiteral("제%1쪽 %2문단. ").arg(page + 1).arg(paragraph + 1);
            text += QStringLiteral("계약의 해지와 손해배상에 관한 조항을 검토한 결과는 다음과 같다. ")
                        .repeated(14);
            text += QStringLiteral("\n\n");
        }
    }
    return text;
}

// The embeddings API answering every request after a fixed delay, with one vector per text.
class SlowEmbeddingsServer
{
public:
    SlowEmbeddingsServer()
        : m_server([this](const hl::test::RecordedRequest &request, QTcpSocket *socket) {
            answer(request, socket);
        })
    {
        QJsonArray vector;
        for (int i = 0; i < 1536; ++i)
            vector.append(i == 0 ? 1.0 : 0.0);
        m_vector = vector;
    }

    QUrl baseUrl() const { return m_server.url(QStringLiteral("/v1")); }
    int requests() const { return m_requests; }

private:
    void answer(const hl::test::RecordedRequest &request, QTcpSocket *socket)
    {
        ++m_requests;
        const qsizetype texts = request.json().value(u"input").toArray().size();
        // Answers of one size are alike: made once, so that the service's time is its delay alone.
        QByteArray &body = m_answers[texts];
        if (body.isEmpty()) {
            QJsonArray data;
            for (qsizetype index = 0; index < texts; ++index)
                data.append(QJsonObject{{"object", "embedding"}, {"index", index}, {"embedding", m_vector}});
            body =
                QJsonDocument(QJsonObject{{"object", "list"}, {"data", data}}).toJson(QJsonDocument::Compact);
        }
        QTimer::singleShot(answerDelayMs, [target = QPointer<QTcpSocket>(socket), body] {
            if (target)
                hl::test::FakeHttpServer::respond(target, 200, "application/json", body);
        });
    }

    hl::test::FakeHttpServer m_server;
    QJsonArray m_vector;
    QHash<qsizetype, QByteArray> m_answers;
    int m_requests = 0;
};

void BM_IngestLongDocument(benchmark::State &state)
{
    hl::test::LocalBackend::instance().reset();
    hl::test::clearBackendKeys();
    hl::test::setBackendKey(QStringLiteral("openai"), QStringLiteral("sk-bench"));
    SlowEmbeddingsServer embeddings;
    hl::test::SpacesUser owner(QStringLiteral("bench"));
    owner.providers()
        .read(hl::llm::llmEndpointsProvider)
        ->setBaseUrl(hl::llm::LlmService::OpenAI, embeddings.baseUrl());
    const QString spaceId = owner.createSpace({.title = QStringLiteral("bench")});
    const auto processor = owner.providers().read(hl::spaceContentProcessorProvider);
    const QString text = document();

    qint64 runMs = 0;
    int answered = 0;
    int chunks = 0;
    int run = 0;
    for (auto _ : state) {
        hl::SpaceContentProcessor::Item item;
        item.spaceId = spaceId;
        item.fileId = QStringLiteral("doc_%1").arg(run++);
        item.fileName = QStringLiteral("long.txt");
        item.fileExt = QStringLiteral("txt");
        item.text = text;
        const int before = embeddings.requests();
        QElapsedTimer timer;
        timer.start();
        const hl::SpaceContentProcessor::Outcome outcome =
            hl::bench::finishInEventLoop(processor->process(item), waitLimitMs);
        runMs += timer.elapsed();
        answered += embeddings.requests() - before;
        chunks = outcome.chunksCount;
        if (!outcome.succeeded())
            state.SkipWithError(outcome.error.toStdString().c_str());
    }
    const double iterations = double(state.iterations());
    state.counters["characters"] = double(text.size());
    state.counters["chunks"] = chunks;
    state.counters["requests"] = answered / iterations;
    state.counters["run_ms"] = runMs / iterations;
    state.counters["server_ms"] = answered * answerDelayMs / iterations;
    state.counters["ratio"] = answered > 0 ? double(runMs) / (answered * answerDelayMs) : 0.0;
}
BENCHMARK(BM_IngestLongDocument)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
