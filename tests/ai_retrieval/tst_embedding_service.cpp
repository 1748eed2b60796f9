/*
 * Checks the embedding client against a fake HTTP server: the request it sends, the order of the
 * vectors it returns, and how it meets silence and refusals. The server and the endpoints object
 * live as long as the test object, so init() clears the faults a former test set and notes how
 * many requests are already recorded. The request tests each build a service on the shared
 * endpoints, and those that count requests measure from that mark. The last test looks only at the
 * fake's own vectors.
 */
#include "base/error/app_exception.h"
#include "features/ai/services/embedding_service.h"
#include "llm/providers/llm_endpoints.h"
#include "support/async_wait.h"
#include "support/console_capture.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::test::FakeEmbeddingsServer;
using namespace std::chrono_literals;

namespace {

// Only the length of a bounds the loop, so b must be at least as long. For vectors of length one
// the sum is their cosine.
double dot(const QList<double> &a, const QList<double> &b)
{
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

// An empty result means that the task ended without an AppException; another kind of exception
// passes through to the test.
QString failureOf(QCoro::Task<QList<double>> task)
{
    try {
        hl::test::waitFor(std::move(task));
    } catch (const hl::AppException &error) {
        return error.message();
    }
    return {};
}

} // namespace

class EmbeddingServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a fault set
    // for one row does not reach the next.
    void init()
    {
        m_server.setExpectedKey(QStringLiteral("sk-right"));
        m_server.refuse(0, {});
        m_server.leaveUnanswered(0);
        // The server's list of requests is not emptied here, so tests compare against this mark
        // plus one or two, not against an absolute count.
        m_requestsBefore = m_server.requests().size();
        m_endpoints->setBaseUrl(hl::llm::LlmService::OpenAI, m_server.baseUrl());
    }

    void oneTextGivesItsVector()
    {
        const hl::EmbeddingService service(m_endpoints);
        const QList<double> vector = hl::test::waitFor(
            service.generateEmbedding(QStringLiteral("sk-right"), QStringLiteral("hello world")));

        QCOMPARE(vector, FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("hello world")));
        const hl::test::RecordedRequest request = m_server.requests().last();
        QCOMPARE(request.path, QStringLiteral("/v1/embeddings"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-right"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.json(),
                 QJsonObject({{"model", "text-embedding-3-small"}, {"input", "hello world"}}));
    }

    // The fake lists the vectors in reverse: their order must come from their indexes.
    void aBatchKeepsTheOrderOfItsTexts()
    {
        const hl::EmbeddingService service(m_endpoints);
        const QStringList texts{QStringLiteral("alpha"), QStringLiteral("베타 문서"),
                                QStringLiteral("gamma ray")};

        const QList<QList<double>> vectors =
            hl::test::waitFor(service.generateEmbeddings(QStringLiteral("sk-right"), texts));

        // A failed QCOMPARE leaves the test function, so the indexing below never runs on a list
        // of another size.
        QCOMPARE(vectors.size(), 3);
        for (qsizetype i = 0; i < texts.size(); ++i)
            QCOMPARE(vectors[i], FakeEmbeddingsServer::fakeEmbedding(texts[i]));
        // Three texts cost one request, not one each.
        QCOMPARE(m_server.requests().size(), m_requestsBefore + 1);
        QCOMPARE(
            m_server.requests().last().json(),
            QJsonObject({{"model", "text-embedding-3-small"}, {"input", QJsonArray::fromStringList(texts)}}));
    }

    // A server that took the request and went silent gets it once more; a second silence fails.
    void anUnansweredRequestIsSentOnceMore_data()
    {
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<bool>("succeeds");
        // With 1 the first request meets silence and the second gets its answer; with 2 both meet
        // silence and the service gives up.
        QTest::newRow("first attempt unanswered") << 1 << true;
        QTest::newRow("both attempts unanswered") << 2 << false;
    }

    void anUnansweredRequestIsSentOnceMore()
    {
        QFETCH(int, unanswered);
        QFETCH(bool, succeeds);
        m_server.leaveUnanswered(unanswered);
        // A short limit keeps the silent rows quick, and the failure message checked below must
        // name it.
        const hl::EmbeddingService service(m_endpoints, 200ms);
        hl::test::ConsoleCapture console;

        const QString failure =
            failureOf(service.generateEmbedding(QStringLiteral("sk-right"), QStringLiteral("late")));

        // Two requests in both rows: one retry after the first silence, and no third attempt after
        // the second.
        QCOMPARE(m_server.requests().size(), m_requestsBefore + 2);
        QCOMPARE(failure.isEmpty(), succeeds);
        const QStringList lines = console.lines();
        QVERIFY2(!lines.isEmpty() && lines.first().startsWith(QLatin1String(
                                         "Embedding request unanswered, sending it once more: ")),
                 qPrintable(lines.join(u'\n')));
        if (!succeeds) {
            QVERIFY2(failure.startsWith(QLatin1String("Embedding generation failed: ")), qPrintable(failure));
            QVERIFY2(failure.contains(QLatin1String("did not answer within 200 ms")), qPrintable(failure));
        }
    }

    // The server answered: asking again would only repeat its refusal.
    void refusalsNameTheStatusAndBody_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("status");
        // A refusal of 0 leaves the state set by init(), so the 401 comes from the fake's key
        // check. The other row has the right key and gets the 429 set below.
        QTest::newRow("wrong key") << "sk-wrong" << 0 << "401";
        QTest::newRow("rate limit") << "sk-right" << 429 << "429";
    }

    void refusalsNameTheStatusAndBody()
    {
        QFETCH(QString, key);
        QFETCH(int, refusal);
        QFETCH(QString, status);
        if (refusal)
            m_server.refuse(refusal, QStringLiteral("Slow down"));
        hl::test::ConsoleCapture console;

        // The temporary service lives until the end of the full expression, so it is still there
        // while failureOf() waits for the task.
        const QString message =
            failureOf(hl::EmbeddingService(m_endpoints).generateEmbedding(key, QStringLiteral("text")));

        const QString expectedStart =
            QStringLiteral("Embedding generation failed: Failed to generate embedding: ") + status + u' ';
        QVERIFY2(message.startsWith(expectedStart), qPrintable(message));
        QVERIFY2(message.size() > expectedStart.size(), qPrintable(message)); // the body follows
        // The console line lacks the outer prefix: "Embedding generation failed: " has 29
        // characters, so mid(29) starts at "Failed to generate embedding: ".
        QVERIFY(console.lines().contains(u"Error in _generateOpenAIEmbedding: " + message.mid(29)));
        QCOMPARE(m_server.requests().size(), m_requestsBefore + 1);
    }

    // Retrieval tests rely on this: shared words bring the fake's vectors together.
    void fakeVectorsFollowSharedWords()
    {
        const QList<double> question = FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("회의 일정 정리"));
        const QList<double> related =
            FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("다음 주 회의 일정"));
        const QList<double> unrelated =
            FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("banana bread recipe"));
        // The vector has length one, which is what lets dot() stand for the cosine in the checks
        // below.
        QVERIFY(qFuzzyCompare(dot(question, question), 1.0));
        QVERIFY(dot(question, related) > 0.5);
        QVERIFY(qAbs(dot(question, unrelated)) < 0.1);
        // Case and punctuation make no difference to the fake's vectors.
        QCOMPARE(FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("Same, text!")),
                 FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("same text")));
    }

private:
    FakeEmbeddingsServer m_server;
    qsizetype m_requestsBefore = 0;
    // Every service shares this object; init() changes the address in it and never replaces it.
    std::shared_ptr<hl::llm::LlmEndpoints> m_endpoints = std::make_shared<hl::llm::LlmEndpoints>();
};

HL_REGISTER_TEST(EmbeddingServiceTest);
#include "tst_embedding_service.moc"
