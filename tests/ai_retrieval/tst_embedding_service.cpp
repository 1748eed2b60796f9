#include "base/error/app_exception.h"
#include "features/ai/services/embedding_service.h"
#include "llm/providers/llm_endpoints.h"
#include "support/async_wait.h"
#include "support/console_capture.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTest>

using hl::test::FakeEmbeddingsServer;

class EmbeddingServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_server.setExpectedKey(QStringLiteral("sk-right"));
        m_server.refuse(0, {});
        hl::llm::LlmEndpoints::setBaseUrl(hl::llm::LlmService::OpenAI, m_server.baseUrl());
    }

    void cleanupTestCase() { hl::llm::LlmEndpoints::resetBaseUrls(); }

    void oneTextGivesItsVector()
    {
        const hl::EmbeddingService service;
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

    void refusalsNameTheStatusAndBody_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("status");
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

        QString message;
        try {
            hl::test::waitFor(hl::EmbeddingService().generateEmbedding(key, QStringLiteral("text")));
        } catch (const hl::AppException &error) {
            message = error.message();
        }

        const QString expectedStart =
            QStringLiteral("Embedding generation failed: Failed to generate embedding: ") + status + u' ';
        QVERIFY2(message.startsWith(expectedStart), qPrintable(message));
        QVERIFY2(message.size() > expectedStart.size(), qPrintable(message)); // the body follows
        QVERIFY(console.lines().contains(u"Error in _generateOpenAIEmbedding: " + message.mid(29)));
    }

private:
    FakeEmbeddingsServer m_server;
};

HL_REGISTER_TEST(EmbeddingServiceTest);
#include "tst_embedding_service.moc"
