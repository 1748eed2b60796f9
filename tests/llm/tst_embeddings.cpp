/*
 * Runs OpenAIEmbeddings against a local fake of the embeddings service and checks both the
 * requests it records and the vectors that come back. Expected vectors are computed with
 * fakeEmbedding from the text itself, so a comparison shows whether a vector belongs to its text.
 * Other cases cover splitting into batches, empty input and refused calls. The last test checks
 * the fake vectors themselves, without any request.
 */
#include "llm/embeddings/openai_embeddings.h"
#include "llm/llm_exception.h"
#include "support/async_wait.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::llm::Embedding;
using hl::llm::OpenAIEmbeddings;
using hl::test::FakeEmbeddingsServer;

namespace {

// Shared by the tests so that it can be looked for in two places: it must appear in the
// Authorization header and must not appear in an error message.
const QString key = QStringLiteral("sk-embed-0123456789");

// The loop follows the length of a, so b must be at least as long. For vectors of length 1 the
// result is their cosine similarity.
double dot(const Embedding &a, const Embedding &b)
{
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

} // namespace

class EmbeddingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The fake lists vectors in reverse: the order must come from their indexes.
    void batchKeepsTheOrderOfTheTexts()
    {
        FakeEmbeddingsServer server;
        server.setExpectedKey(key);
        OpenAIEmbeddings embeddings(key, QStringLiteral("text-embedding-3-small"), server.baseUrl());
        const QStringList texts{QStringLiteral("alpha"), QStringLiteral("베타 문서"),
                                QStringLiteral("gamma ray")};

        const QList<Embedding> vectors = hl::test::waitFor(embeddings.embedDocuments(texts));

        QCOMPARE(vectors.size(), 3);
        // Each vector is matched against its own text, so a result returned in the order of the
        // answer would fail here.
        for (qsizetype i = 0; i < texts.size(); ++i)
            QCOMPARE(vectors[i], FakeEmbeddingsServer::fakeEmbedding(texts[i]));
        QCOMPARE(server.requests().size(), 1);
        const hl::test::RecordedRequest request = server.requests().first();
        QCOMPARE(request.path, QStringLiteral("/v1/embeddings"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer ").append(key.toUtf8()));
        // The whole body is compared, so an additional field would fail the test as well as a
        // wrong one. The texts go out as one array in the caller's order.
        const QJsonObject expectedBody{{QStringLiteral("model"), QStringLiteral("text-embedding-3-small")},
                                       {QStringLiteral("input"), QJsonArray::fromStringList(texts)}};
        QCOMPARE(request.json(), expectedBody);
    }

    void queryIsSentAsOneText()
    {
        FakeEmbeddingsServer server;
        OpenAIEmbeddings embeddings(key, QStringLiteral("text-embedding-3-small"), server.baseUrl());
        const Embedding vector = hl::test::waitFor(embeddings.embedQuery(QStringLiteral("노트 검색")));
        QCOMPARE(vector.size(), FakeEmbeddingsServer::dimensions);
        QCOMPARE(vector, FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("노트 검색")));
        // A query travels as a plain JSON string, unlike embedDocuments, which sends an array.
        QCOMPARE(server.requests().first().json().value(u"input"), QJsonValue(QStringLiteral("노트 검색")));
        // No vector size is requested, so the length checked above is the service's own choice.
        QVERIFY(!server.requests().first().json().contains(QStringLiteral("dimensions")));
    }

    void largeBatchesAreSentInTurn()
    {
        FakeEmbeddingsServer server;
        OpenAIEmbeddings embeddings(key, QStringLiteral("text-embedding-3-small"), server.baseUrl());
        QStringList texts;
        // Two texts more than one batch holds: the first request is full and the second carries
        // exactly the remaining two.
        for (int i = 0; i < OpenAIEmbeddings::batchSize + 2; ++i)
            texts.append(QStringLiteral("t%1").arg(i));
        const QList<Embedding> vectors = hl::test::waitFor(embeddings.embedDocuments(texts), 60000);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests()[1].json().value(u"input").toArray().size(), 2);
        QCOMPARE(vectors.size(), texts.size());
        QCOMPARE(vectors.last(), FakeEmbeddingsServer::fakeEmbedding(texts.last()));
        // The last text of the first batch and the last text overall are both checked, which would
        // expose an offset mistake where the two results are joined.
        QCOMPARE(vectors[OpenAIEmbeddings::batchSize - 1],
                 FakeEmbeddingsServer::fakeEmbedding(texts[OpenAIEmbeddings::batchSize - 1]));
    }

    void noTextsSendsNothing()
    {
        FakeEmbeddingsServer server;
        OpenAIEmbeddings embeddings(key, QStringLiteral("text-embedding-3-small"), server.baseUrl());
        // The call still has to complete, with an empty list, although there is no answer to wait
        // for.
        QVERIFY(hl::test::waitFor(embeddings.embedDocuments({})).isEmpty());
        QVERIFY(server.requests().isEmpty());
    }

    // Callers word their own failure from the status and the body of the answer.
    void refusalCarriesStatusAndBody_data()
    {
        QTest::addColumn<bool>("wrongKey");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The message in this row must match the wording that the fake itself uses when the key is
        // wrong; in the next row the test supplies the wording.
        QTest::addRow("wrong key") << true << 401 << QStringLiteral("Incorrect API key provided.");
        QTest::addRow("rate limit") << false << 429 << QStringLiteral("Rate limit reached");
    }

    void refusalCarriesStatusAndBody()
    {
        QFETCH(bool, wrongKey);
        QFETCH(int, status);
        QFETCH(QString, message);
        FakeEmbeddingsServer server;
        // Two routes to a refusal: the server either expects a different key from the one sent, or
        // is told outright which status and message to answer with.
        if (wrongKey)
            server.setExpectedKey(QStringLiteral("sk-other"));
        else
            server.refuse(status, message);
        OpenAIEmbeddings embeddings(key, QStringLiteral("text-embedding-3-small"), server.baseUrl());
        try {
            hl::test::waitFor(embeddings.embedQuery(QStringLiteral("x")));
            // Reached only when the call returns normally; without it, a call that wrongly
            // succeeds would pass the test.
            QFAIL("the call did not fail");
        } catch (const hl::llm::LlmException &error) {
            QCOMPARE(error.status(), status);
            // The provider's text is available on its own, inside the full message and in the raw
            // body. The full message may add words around it, so that check only asks for
            // containment, and it must not include the key.
            QCOMPARE(error.providerMessage(), message);
            QVERIFY(error.message().contains(message));
            QVERIFY(error.body().contains(message.toUtf8()));
            QVERIFY(!error.message().contains(key));
        }
    }

    // Retrieval tests elsewhere rely on this: shared words bring vectors together.
    void fakeVectorsFollowSharedWords()
    {
        const Embedding question = FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("회의 일정 정리"));
        const Embedding related = FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("다음 주 회의 일정"));
        const Embedding unrelated =
            FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("banana bread recipe"));
        // A vector's product with itself is its squared length, so this shows that the question's
        // vector is normalised. The comparison is fuzzy because the sum is rounded.
        QVERIFY(qFuzzyCompare(dot(question, question), 1.0));
        // The question has three words and the related text four, with two in common. If each word
        // counted as one equal component, the cosine would be 2 / sqrt(3 * 4), about 0.58, which
        // is just above the limit.
        QVERIFY(dot(question, related) > 0.5);
        // Texts without a common word need not give exactly 0, and the product can be negative, so
        // its absolute value is held under a small limit.
        QVERIFY(qAbs(dot(question, unrelated)) < 0.1);
        // Upper case and punctuation must not change the vector, so only the words themselves
        // count.
        QCOMPARE(FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("Same, text!")),
                 FakeEmbeddingsServer::fakeEmbedding(QStringLiteral("same text")));
    }
};

HL_REGISTER_TEST(EmbeddingsTest);
#include "tst_embeddings.moc"
