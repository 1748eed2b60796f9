/*
 * Runs the document store against a local backend database and fake model and embeddings servers.
 * processSpaceDocument() is followed from the text through chunks and batched embedding requests
 * to the stored rows, with faults placed at different points; searchWithMultipleQueries() is
 * followed from the model's list of queries to the merged rows. init() resets the backend, the
 * keys and the endpoints before each test, and cleanup() drops the services after it. Tests that
 * need a misbehaving embeddings server point the shared endpoints at a local one, which the next
 * init() undoes.
 */
#include "failing_embeddings_server.h"
#include "features/ai/services/embedding_service.h"
#include "features/ai/services/space_vector_store_service.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using hl::test::FakeEmbeddingsServer;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// This key and the next differ on purpose: each fake server is told to expect its own, so a mix-up
// of the backend's key and the user's key shows as a refusal.
const QString embeddingKey = QStringLiteral("sk-embeddings");
const QString modelKey = QStringLiteral("xai-user-key");
const QString modelName = QStringLiteral("Grok-3");

// Three paragraphs too long to share a chunk: two transcript ranges and one that only looks like one.
QString transcript()
{
    // " words" has 6 characters, so the filler has 570 and each paragraph just under 600. Two of
    // them together exceed the 1000 characters a chunk may hold, which gives three chunks.
    const QString filler = QStringLiteral(" words").repeated(95);
    return QStringLiteral("[0:00 - 0:45] opening") + filler + QStringLiteral("\n\n[1:05 - 2:10] middle") +
           filler + QStringLiteral("\n\n[1:02:03 - 1:05:00] closing") + filler;
}

struct StoredChunk
{
    QString content;
    QJsonObject metadata;
    QString fileId;
    QString embedding;
};

// Reads the rows straight from the table and not through the service under test, so the tests see
// what was really stored.
QList<StoredChunk> storedChunks(const QString &spaceId)
{
    QList<StoredChunk> chunks;
    // The index is stored as JSON text; without the cast to int, chunk 10 would sort before chunk
    // 2. The column order of the select is the order in which StoredChunk is filled below.
    const auto rows = LocalBackend::instance().sql(
        QStringLiteral("select content, metadata::text, file_id, embedding::text from public.space_documents "
                       "where space_id = $1 order by (metadata->>'chunk_index')::int"),
        {spaceId});
    for (const QStringList &row : rows)
        chunks.append({row[0], QJsonDocument::fromJson(row[1].toUtf8()).object(), row[2], row[3]});
    return chunks;
}

// Stands for the file entry that exists before processing starts. Its creation date lies far in
// the past, so that a test can tell whether processing has renewed it.
void insertFileRow(const QString &spaceId, const QString &fileId)
{
    LocalBackend::instance().sql(
        QStringLiteral(
            "insert into public.space_files (file_id, space_id, file_name, file_ext, status, created_at) "
            "values ($1, $2, 'talk', 'youtube', 'pending', '2000-01-01T00:00:00Z')"),
        {fileId, spaceId});
}

// Paragraphs too long to share a chunk, a few hundred of them.
QString longDocument()
{
    QString text;
    // Each paragraph has 540 characters of repeated text plus its number, so no two fit into 1000.
    // The number, counted from 0, makes each beginning unique, which lets a test refuse exactly
    // one chunk by its first words.
    for (int paragraph = 0; paragraph < 260; ++paragraph)
        text += QStringLiteral("%1문단 ").arg(paragraph) + QStringLiteral("계약 조항 검토 ").repeated(60) +
                QStringLiteral("\n\n");
    return text;
}

// Builds the JSON the model is scripted to answer with when it is asked to split a question;
// strategy and reasoning must come back in the rows of the search.
QString decompositionAnswer(const QStringList &queries)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"queries", QJsonArray::fromStringList(queries)},
                                                       {"strategy", "multiple"},
                                                       {"reasoning", "two topics"}})
                                 .toJson(QJsonDocument::Compact));
}

// The plain dot product serves as the cosine because the fake's vectors have length one.
double cosine(const QString &a, const QString &b)
{
    const QList<double> x = FakeEmbeddingsServer::fakeEmbedding(a);
    const QList<double> y = FakeEmbeddingsServer::fakeEmbedding(b);
    double dot = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        dot += x[i] * y[i];
    return dot;
}

QStringList contentsOf(const QList<QJsonObject> &rows)
{
    QStringList list;
    for (const QJsonObject &row : rows)
        list << row.value("content").toString();
    return list;
}

} // namespace

class SpaceStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The reset comes first, so that the key set below belongs to the state the test starts
        // from.
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openai"), embeddingKey);
        // A new server for each test means that requests() starts empty, so tests can check
        // absolute counts.
        m_embeddings = std::make_unique<FakeEmbeddingsServer>();
        m_embeddings->setExpectedKey(embeddingKey);
        // The endpoints object outlives the test and may still hold the address of a server that
        // ended with the former one; this points it at the new server. m_embeddingService and the
        // stores share the object, so they follow without being rebuilt.
        m_endpoints->setBaseUrl(hl::llm::LlmService::OpenAI, m_embeddings->baseUrl());
        m_endpoints->setBaseUrl(hl::llm::LlmService::XAI, m_model.baseUrl());
        m_model.setExpectedKey(modelKey);
    }

    // The services hold the clients of users that end with each test.
    void cleanup()
    {
        // The map is keyed by the address of a user that is local to its test. A user of the next
        // test may get the same address, and a leftover entry would hand it the service of the
        // former user.
        m_services.clear();
        m_batchedServices.clear();
    }

    void aTextBecomesChunkRowsWithTheirMetadata()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Talks"));
        insertFileRow(space, QStringLiteral("youtube_abc_1"));
        QStringList progress;
        const QJsonObject fileMetadata{{"original_url", "https://www.youtube.com/watch?v=abc"},
                                       {"title", "Talk"},
                                       {"content_type", "youtube_transcript"},
                                       {"source_type", "youtube"}};

        // The callback writes into progress by reference, which holds because waitFor() returns
        // only when the processing is over.
        const int count = hl::test::waitFor(store(alice).processSpaceDocument(
            transcript(), QStringLiteral("youtube_abc_1"), QStringLiteral("talk"), space, fileMetadata,
            [&progress](const hl::VectorProcessingProgress &notice) { progress << notice.message; }));

        // The result is the number of chunks, the same number that total_chunks and the file row
        // must show.
        QCOMPARE(count, 3);
        // All three chunks go out in one request, yet progress is told for each of them.
        QCOMPARE(progress,
                 QStringList({"텍스트 청크 분할 중...", "3개 청크로 분할 완료", "임베딩 생성 중... (1/3)",
                              "임베딩 생성 중... (2/3)", "임베딩 생성 중... (3/3)", "벡터 데이터 저장 중...",
                              "파일 정보 업데이트 중...", "처리 완료!"}));
        const QList<StoredChunk> chunks = storedChunks(space);
        // The checks below index into the list; a failed QCOMPARE leaves the test before they run.
        QCOMPARE(chunks.size(), 3);
        QVERIFY(chunks[1].content.startsWith(QLatin1String("[1:05 - 2:10] middle")));
        QVERIFY(chunks[1].content.size() <= 1000);
        QCOMPARE(chunks[1].fileId, QStringLiteral("youtube_abc_1"));
        // The range [1:05 - 2:10] gives 1 * 60 + 5 = 65 and 2 * 60 + 10 = 130 seconds.
        QCOMPARE(chunks[1].metadata.value("start_seconds").toInt(), 65);
        QCOMPARE(chunks[1].metadata.value("end_seconds").toInt(), 130);
        // The address already has a query part, so the start time is joined with & and not with a
        // question mark.
        QCOMPARE(chunks[1].metadata.value("timestamp_url").toString(),
                 QStringLiteral("https://www.youtube.com/watch?v=abc&t=65s"));
        QCOMPARE(chunks[1].metadata.value("content_type").toString(), QStringLiteral("youtube_transcript"));
        QCOMPARE(chunks[1].metadata.value("title").toString(), QStringLiteral("Talk"));
        QCOMPARE(chunks[1].metadata.value("total_chunks").toInt(), 3);
        // [1:02:03 - 1:05:00] has hours and does not count as a transcript range: the chunk falls
        // back to "document" in spite of the content type given for the file, and gets no times.
        QCOMPARE(chunks[2].metadata.value("content_type").toString(), QStringLiteral("document"));
        QVERIFY(!chunks[2].metadata.contains("start_seconds"));
        QCOMPARE(chunks[0].metadata.value("file_name").toString(), QStringLiteral("talk"));
        verifyOwnVectors(chunks);

        // The row was inserted with a date in the year 2000, so "t" in the second column shows
        // that processing renewed created_at along with the count.
        const QStringList fileRow = LocalBackend::instance()
                                        .sql("select chunks_count, created_at > now() - interval '1 hour' "
                                             "from public.space_files where file_id = $1",
                                             {QStringLiteral("youtube_abc_1")})
                                        .first();
        QCOMPARE(fileRow, QStringList({"3", "t"}));
        // Every chunk was embedded with the backend's key, all in one request, in chunk order.
        QCOMPARE(m_embeddings->requests().size(), 1);
        const QJsonObject request = m_embeddings->requests().first().json();
        QCOMPARE(request.value("model").toString(), QStringLiteral("text-embedding-3-small"));
        QCOMPARE(request.value("input").toArray(),
                 QJsonArray({chunks[0].content, chunks[1].content, chunks[2].content}));
    }

    // Batches go one after the other; progress and console read as they did chunk by chunk.
    void chunksAreEmbeddedInBatchesInOrder()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Talks"));
        QStringList progress;
        hl::test::ConsoleCapture console;

        // Two chunks per request split the three into {1, 2} and {3}. No file row was inserted for
        // "f1", and the processing still completes.
        const int count = hl::test::waitFor(storeWith(alice, 2).processSpaceDocument(
            transcript(), QStringLiteral("f1"), QStringLiteral("talk"), space, {},
            [&progress](const hl::VectorProcessingProgress &notice) { progress << notice.message; }));

        QCOMPARE(count, 3);
        QCOMPARE(progress,
                 QStringList({"텍스트 청크 분할 중...", "3개 청크로 분할 완료", "임베딩 생성 중... (1/3)",
                              "임베딩 생성 중... (2/3)", "임베딩 생성 중... (3/3)", "벡터 데이터 저장 중...",
                              "파일 정보 업데이트 중...", "처리 완료!"}));
        const QList<StoredChunk> chunks = storedChunks(space);
        QCOMPARE(chunks.size(), 3);
        verifyOwnVectors(chunks);
        // Both batches are out at once, so they may reach the server in either order.
        QList<QJsonArray> inputs;
        // The inputs are gathered first and then looked up with contains(), so the order of
        // arrival does not matter.
        for (const hl::test::RecordedRequest &request : m_embeddings->requests())
            inputs << request.json().value("input").toArray();
        QCOMPARE(inputs.size(), 2);
        QVERIFY(inputs.contains(QJsonArray({chunks[0].content, chunks[1].content})));
        QVERIFY(inputs.contains(QJsonArray({chunks[2].content})));
        // Only the lines about finished chunks are kept; unlike the requests, these must come in
        // chunk order.
        QStringList done;
        for (const QString &line : console.lines()) {
            if (line.startsWith(QStringLiteral("✅ 청크 ")))
                done << line;
        }
        QCOMPARE(done,
                 QStringList({"✅ 청크 1/3 임베딩 완료", "✅ 청크 2/3 임베딩 완료", "✅ 청크 3/3 임베딩 완료"}));
        // chunk_index counts from 0, while the messages count from 1: "3/3" is index 2.
        QCOMPARE(chunks[2].metadata.value("chunk_index").toInt(), 2);
    }

    // The next batch goes out while the answer to the one before is awaited, but no further ahead; the
    // chunks are still stored in chunk order, each with its own vector.
    void theNextBatchGoesOutBeforeTheLastIsAnswered()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Talks"));
        // Declared before the task, so the server is destroyed after it. It keeps its answers back
        // from holdAnswers() until release().
        FailingEmbeddingsServer held({});
        held.holdAnswers();
        m_endpoints->setBaseUrl(hl::llm::LlmService::OpenAI, held.baseUrl());

        // One chunk per batch: three requests.
        QCoro::Task<int> processing = storeWith(alice, 1).processSpaceDocument(
            transcript(), QStringLiteral("f1"), QStringLiteral("talk"), space);
        // With no answer given yet, a second request can only arrive if the service did not wait
        // for the first answer. Were the batches sent strictly in turn, the condition would run
        // into its time limit.
        QVERIFY2(hl::test::waitUntil([&held] { return held.requestCount() >= 2; }),
                 "the second batch waited for the first one's answer");
        held.release();
        QCOMPARE(hl::test::waitFor(std::move(processing)), 3);

        QCOMPARE(held.requestCount(), 3);
        // Two is the limit in both directions: 1 would mean no overlap, and 3 would mean that the
        // third batch left before an earlier one was answered.
        QCOMPARE(held.mostWaiting(), 2);
        const QList<StoredChunk> chunks = storedChunks(space);
        QCOMPARE(chunks.size(), 3);
        QVERIFY(chunks[0].content.startsWith(QStringLiteral("[0:00 - 0:45] opening")));
        QVERIFY(chunks[2].content.startsWith(QStringLiteral("[1:02:03 - 1:05:00] closing")));
        verifyOwnVectors(chunks);
    }

    void anEmbeddingFailureMidwayStoresNothing()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Talks"));
        insertFileRow(space, QStringLiteral("f1"));
        // Chunks 1 and 2 go in the first batch, chunk 3 in the failing second one.
        FailingEmbeddingsServer failing({});
        // Refusing by content and not by request number picks the second batch even if it arrives
        // first.
        failing.refuseTextsStartingWith(QStringLiteral("[1:02:03 - 1:05:00] closing"));
        m_endpoints->setBaseUrl(hl::llm::LlmService::OpenAI, failing.baseUrl());
        hl::test::ConsoleCapture console;

        // Stays empty if nothing is thrown, and then fails the check of its beginning below.
        QString message;
        try {
            hl::test::waitFor(storeWith(alice, 2).processSpaceDocument(transcript(), QStringLiteral("f1"),
                                                                       QStringLiteral("talk"), space));
        } catch (const hl::AppException &error) {
            message = error.message();
        }

        QVERIFY2(message.startsWith(QStringLiteral("청크 3 임베딩 생성 실패: Embedding generation failed: ")),
                 qPrintable(message));
        // One request per batch: the refused one is not sent again.
        QCOMPARE(failing.requestCount(), 2);
        // The first batch was embedded successfully, but none of its chunks may remain in the
        // table.
        QCOMPARE(storedChunks(space).size(), 0);
        QCOMPARE(LocalBackend::instance().sqlValue(
                     "select chunks_count from public.space_files where file_id = 'f1'"),
                 QStringLiteral("0"));
        const QStringList lines = console.lines();
        // The first batch reports its chunks as done before the failure of the second ends the
        // run.
        QVERIFY(lines.contains(QStringLiteral("✅ 청크 2/3 임베딩 완료")));
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("❌ 청크 3 임베딩 실패: "));
        }));
        QVERIFY(lines.contains(u"❌ Space 문서 벡터 처리 실패: " + message));
        // The failure is logged with the server's answer in it; the backend's key must not appear
        // in any of the captured lines.
        QVERIFY(!lines.join(u'\n').contains(embeddingKey));
    }

    // A long document goes out in several inserts: every chunk arrives, in chunk order.
    void aLongDocumentIsStoredWhole()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Book"));

        // Hundreds of chunks with their vectors take longer than a usual test step, hence the
        // wider limit of 60000 for the wait.
        const int count =
            hl::test::waitFor(store(alice).processSpaceDocument(longDocument(), QStringLiteral("book"),
                                                                QStringLiteral("book"), space),
                              60000);

        // 260 paragraphs of one chunk each are expected; the check asks only for more than 250,
        // enough to need several batches and inserts.
        QVERIFY2(count > 250, qPrintable(QString::number(count)));
        // Ordered by id, the order in which the rows were numbered on insertion, and not by
        // chunk_index, or the loop below would prove nothing about the order of storing. No space
        // is named, so the table must hold this document alone.
        const QList<QStringList> indexes = LocalBackend::instance().sql(
            QStringLiteral("select metadata->>'chunk_index' from public.space_documents order by id"));
        QCOMPARE(indexes.size(), count);
        for (int index = 0; index < count; ++index)
            QCOMPARE(indexes[index].first(), QString::number(index));
        // The last three chunks stand for the rest: a shift between texts and vectors in a later
        // batch would show here.
        verifyOwnVectors(storedChunks(space).mid(count - 3));
    }

    // Pages are stored while later batches are embedded: when a later batch fails, the pages already
    // sent (and one still running) go back out.
    void anEmbeddingFailureAfterStoredPagesLeavesNoChunks()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Book"));
        insertFileRow(space, QStringLiteral("book"));
        // The 193rd chunk, the first of the fourth batch, holds the 193rd paragraph.
        FailingEmbeddingsServer failing({});
        // Paragraphs are numbered from 0, so the 193rd begins with 192. With 64 chunks per batch,
        // the first three batches cover chunks 1 to 192.
        failing.refuseTextsStartingWith(QStringLiteral("192문단 "));
        m_endpoints->setBaseUrl(hl::llm::LlmService::OpenAI, failing.baseUrl());
        // The rows are gone again when the test looks, so it reads the sequence behind their ids,
        // which does not step back when rows are deleted or an insert is undone. It yields null as
        // long as it is unused, which coalesce turns into 0.
        const QString lastId =
            QStringLiteral("select coalesce(pg_sequence_last_value('public.space_documents_id_seq'), 0)");
        // Taken before processing, so that only ids drawn by this document count.
        const qint64 idsBefore = LocalBackend::instance().sqlValue(lastId).toLongLong();

        QString message;
        try {
            hl::test::waitFor(store(alice).processSpaceDocument(longDocument(), QStringLiteral("book"),
                                                                QStringLiteral("book"), space),
                              60000);
        } catch (const hl::AppException &error) {
            message = error.message();
        }

        // Three batches of 64 chunks were embedded before the fourth failed.
        QVERIFY2(message.startsWith(QStringLiteral("청크 193 임베딩 생성 실패: ")), qPrintable(message));
        // At least 100 ids were drawn, so inserts did run before the failure. Without this check
        // the empty table below would also fit a service that stores nothing until all is
        // embedded.
        QVERIFY2(LocalBackend::instance().sqlValue(lastId).toLongLong() - idsBefore >= 100,
                 "no page was stored before the failure");
        QCOMPARE(storedChunks(space).size(), 0);
        QCOMPARE(LocalBackend::instance().sqlValue(
                     "select chunks_count from public.space_files where file_id = 'book'"),
                 QStringLiteral("0"));
    }

    // The store refuses a chunk of a later insert: what the earlier ones stored goes back out.
    void aFailedInsertLeavesNoChunks()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Book"));
        insertFileRow(space, QStringLiteral("book"));
        // PostgreSQL text holds no NUL character: the last chunk cannot be stored.
        const QString text = longDocument() + QStringLiteral("\n\n끝") + QChar(0) + QStringLiteral("끝");

        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(store(alice).processSpaceDocument(
                                                                         text, QStringLiteral("book"),
                                                                         QStringLiteral("book"), space),
                                                                     60000));
        QCOMPARE(storedChunks(space).size(), 0);
        // The count in the file row must not speak of chunks that were taken out again.
        QCOMPARE(LocalBackend::instance().sqlValue(
                     "select chunks_count from public.space_files where file_id = 'book'"),
                 QStringLiteral("0"));
    }

    void withoutTheServiceKeyNothingIsSent()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Talks"));
        // Undoes the key set by init(). The user is signed in and owns the space, so the missing
        // key is the only obstacle.
        hl::test::clearBackendKeys();
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(store(alice).processSpaceDocument(
                                                       QStringLiteral("text"), "f1", "talk", space)));
        // The failure must come before anything is sent, not from a refusal by the server.
        QCOMPARE(m_embeddings->requests().size(), 0);
    }

    void searchRanksChunksFoundByBothQueriesFirst()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Fruit"));
        const QString apples = QStringLiteral("apple banana");
        const QString cherries = QStringLiteral("cherry date");
        const QString mixed = QStringLiteral("apple cherry");
        // What the ranking below rests on: the fixture's unrelated texts are far below the threshold.
        QVERIFY(qAbs(cosine(apples, cherries)) < 0.05);
        QVERIFY(cosine(apples, mixed) > 0.3 && cosine(cherries, mixed) > 0.3);
        // Each text also serves as its own file id and file name, which is how the file_name check
        // below can expect the text itself.
        for (const QString &text : {apples, cherries, mixed})
            hl::test::waitFor(store(alice).processSpaceDocument(text, text, text, space));
        // The model is scripted to split the question into exactly the two stored texts, so each
        // query matches one chunk fully and the mixed one in part.
        m_model.setScript(hl::test::ChatScript().text(decompositionAnswer({apples, cherries})));

        const QList<QJsonObject> rows = hl::test::waitFor(store(alice).searchWithMultipleQueries(
            QStringLiteral("Which fruits?"), {space}, modelKey, modelName));

        // The mixed chunk is found by both queries and leads, although the other two match their
        // own query almost perfectly. Those two have one hit each.
        QCOMPARE(contentsOf(rows), QStringList({mixed, apples, cherries}));
        QCOMPARE(rows[0].value("query_count").toInt(), 2);
        QCOMPARE(rows[0].value("matched_queries").toArray(), QJsonArray({apples, cherries}));
        // The query is the chunk's own text, so the similarity should be 1; the tolerance allows
        // for rounding on the way through the database.
        QVERIFY(qAbs(rows[1].value("max_similarity").toDouble() - 1.0) < 1e-4);
        QCOMPARE(rows[1].value("space_title").toString(), QStringLiteral("Fruit"));
        QCOMPARE(rows[1].value("metadata")["file_name"].toString(), apples);
        QCOMPARE(rows[1].value("original_query").toString(), apples);
        QCOMPARE(rows[1].value("search_strategy").toString(), QStringLiteral("multiple"));
        QCOMPARE(rows[1].value("decomposition_reasoning").toString(), QStringLiteral("two topics"));
        // The user's own model key went to the model, never to the embeddings API.
        QCOMPARE(m_model.lastRequest().header("Authorization"), "Bearer " + modelKey.toUtf8());
    }

    // Searches that all fail are a failure, not "nothing found": the answer would go on without its
    // context.
    void everyFailedQueryFailsTheSearch()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Fruit"));
        hl::test::waitFor(store(alice).processSpaceDocument(QStringLiteral("apple banana"), "f", "f", space));
        // The server counts its requests from 1. The document was embedded through the other
        // server beforehand, so 1 and 2 are the requests for the two queries.
        FailingEmbeddingsServer failing(QSet<int>{1, 2});
        m_endpoints->setBaseUrl(hl::llm::LlmService::OpenAI, failing.baseUrl());
        m_model.setScript(hl::test::ChatScript().text(decompositionAnswer({"apple banana", "cherry date"})));

        try {
            hl::test::waitFor(store(alice).searchWithMultipleQueries(QStringLiteral("cherry date"), {space},
                                                                     modelKey, modelName));
            // Reached only if the search returned normally, an empty list included.
            QFAIL("the search did not fail");
        } catch (const hl::AppException &failure) {
            QVERIFY2(failure.message().startsWith(QStringLiteral("Multi-query search failed: ")),
                     qPrintable(failure.message()));
        }
    }

    void aFailedQueryIsSkippedAndAModelFailureSearchesTheQuestion_data()
    {
        QTest::addColumn<bool>("modelFails");
        QTest::addColumn<QSet<int>>("failingSearches"); // embedding requests counted from 1
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("strategy");
        // The question is "cherry date" in both rows. Here only the first query succeeds, so
        // "apple banana" alone shows that the question itself is not searched in place of the
        // failed query.
        QTest::newRow("second query fails")
            << false << QSet<int>{2} << QStringList{"apple banana"} << "multiple";

        // Without a list of queries the question is the only one searched, and it finds just the
        // chunk with the same text.
        QTest::newRow("model fails") << true << QSet<int>() << QStringList{"cherry date"} << "single";
    }

    void aFailedQueryIsSkippedAndAModelFailureSearchesTheQuestion()
    {
        QFETCH(bool, modelFails);
        QFETCH(QSet<int>, failingSearches);
        QFETCH(QStringList, expected);
        QFETCH(QString, strategy);
        SignedInUser alice(QStringLiteral("alice@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Fruit"));
        for (const QString &text : {QStringLiteral("apple banana"), QStringLiteral("cherry date")})
            hl::test::waitFor(store(alice).processSpaceDocument(text, text, text, space));
        // Set up after the two documents are stored, so its count starts with the searches.
        FailingEmbeddingsServer failing(failingSearches);
        m_endpoints->setBaseUrl(hl::llm::LlmService::OpenAI, failing.baseUrl());
        m_model.setScript(
            modelFails ? hl::test::ChatScript().refuse(500, "overloaded")
                       : hl::test::ChatScript().text(decompositionAnswer({"apple banana", "cherry date"})));
        hl::test::ConsoleCapture console;

        const QList<QJsonObject> rows = hl::test::waitFor(store(alice).searchWithMultipleQueries(
            QStringLiteral("cherry date"), {space}, modelKey, modelName));

        QCOMPARE(contentsOf(rows), expected);
        // A loop over no rows would pass, but the comparison of the contents above has already
        // made sure that there is one.
        for (const QJsonObject &row : rows)
            QCOMPARE(row.value("search_strategy").toString(), strategy);
        if (modelFails) {
            QCOMPARE(rows.first().value("decomposition_reasoning").toString(),
                     QStringLiteral("Fallback due to decomposition error"));
            QCOMPARE(rows.first().value("original_query").toString(), QStringLiteral("cherry date"));
        }
        const QStringList lines = console.lines();
        // Each row of the table expects a single chunk, so the line reads 1 in both.
        QVERIFY(lines.contains(QStringLiteral("  Unique documents found: %1").arg(expected.size())));
        // A skipped query still leaves a trace on the console; it is the second in the model's
        // list that the server refused.
        if (failingSearches.contains(2))
            QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                return line.startsWith(QLatin1String("Search failed for query \"cherry date\": "));
            }));
    }

    void anotherUsersSpaceIsNotSearched()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        const QString space = alice.createSpace(QStringLiteral("Private"));
        // Stored by its owner, so there is one chunk that a search reaching into the space would
        // find.
        hl::test::waitFor(store(alice).processSpaceDocument(QStringLiteral("secret plans"), "f", "f", space));
        // Nor can anybody else write chunks into it.
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(store(bob).processSpaceDocument(
                                                       QStringLiteral("spam"), "g", "g", space)));
        // The query is the very text of the chunk, so too low a similarity cannot be the reason
        // for an empty result.
        m_model.setScript(hl::test::ChatScript().text(decompositionAnswer({"secret plans"})));

        // A space the user has no access to gives no rows, not an error, while writing into it
        // throws.
        QCOMPARE(hl::test::waitFor(
                     store(bob).searchWithMultipleQueries("secret plans", {space}, modelKey, modelName))
                     .size(),
                 0);
        // Counted directly in the table: alice's chunk is still there and bob's did not get in.
        QCOMPARE(storedChunks(space).size(), 1);
    }

private:
    // Gives each user one service, built with that user's client on the first call and reused
    // until cleanup(). The services share m_embeddingService, and with it the default batch size.
    hl::SpaceVectorStoreService &store(SignedInUser &user)
    {
        // operator[] puts an empty pointer under a new key, which the test below then fills; the
        // reference writes straight into the map.
        auto &service = m_services[&user];
        if (!service)
            service =
                std::make_unique<hl::SpaceVectorStoreService>(user.client(), m_embeddingService, m_endpoints);
        return *service;
    }

    // A store of its own whose embeddings go `batchSize` chunks per request.
    hl::SpaceVectorStoreService &storeWith(SignedInUser &user, qsizetype batchSize)
    {
        // A new service is added on each call, since the batch size belongs to its embedding
        // service. The vector holds pointers, so growing it does not move the services, and
        // references returned earlier stay valid until cleanup().
        m_batchedServices.push_back(std::make_unique<hl::SpaceVectorStoreService>(
            user.client(),
            std::make_shared<hl::EmbeddingService>(m_endpoints, hl::EmbeddingService::defaultTimeLimit,
                                                   batchSize),
            m_endpoints));
        return *m_batchedServices.back();
    }

    // Each chunk is stored with the vector of its own text.
    static void verifyOwnVectors(const QList<StoredChunk> &chunks)
    {
        // A failed check here leaves only this function; the calling test is marked as failed but
        // runs on.
        for (const StoredChunk &chunk : chunks) {
            // The vector arrives as text like "[0.1,0.2,0.3,...]": mid(1) drops the bracket, and
            // the first three parts are enough to tell the texts apart.
            const QStringList firstComponents = chunk.embedding.mid(1).split(u',').mid(0, 3);
            const QList<double> expected = FakeEmbeddingsServer::fakeEmbedding(chunk.content);
            QCOMPARE(firstComponents.size(), 3);
            // Stored components are compared with a small tolerance, as they have been through the
            // database and its text form and need not match to the last digit.
            for (qsizetype i = 0; i < firstComponents.size(); ++i)
                QVERIFY(qAbs(firstComponents[i].toDouble() - expected[i]) < 1e-6);
        }
    }

    std::unique_ptr<FakeEmbeddingsServer> m_embeddings;
    // One model server serves the whole class; each test that searches sets its script first.
    hl::test::FakeOpenAIServer m_model;
    // Must stay above m_embeddingService, whose initializer uses it: members are initialized in
    // the order of their declaration.
    std::shared_ptr<hl::llm::LlmEndpoints> m_endpoints = std::make_shared<hl::llm::LlmEndpoints>();
    std::shared_ptr<hl::EmbeddingService> m_embeddingService =
        std::make_shared<hl::EmbeddingService>(m_endpoints);
    // Declared after the servers and endpoints, so the services are destroyed before them.
    std::map<SignedInUser *, std::unique_ptr<hl::SpaceVectorStoreService>> m_services;
    std::vector<std::unique_ptr<hl::SpaceVectorStoreService>> m_batchedServices;
};

HL_REGISTER_TEST(SpaceStoreTest);
#include "tst_space_store.moc"
