/*
 * Runs the space content processor against the local backend, with a fake server answering the
 * embedding requests, and judges it by what ends up in the database. A test builds a transcript
 * item, points a user's OpenAI endpoint at the fake, waits for the processor's task and then reads
 * the file row and its chunks back through SQL. The helpers pass plain strings and JSON, so the
 * stored columns are compared without the processor's own types. The fake server and the backend
 * key are renewed before each test function and data row, and pointAtFakes has to run before the
 * processor is used.
 */
#include "features/spaces/services/space_content_processor.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/spaces/spaces_user.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using hl::SpaceContentProcessor;
using hl::test::FakeEmbeddingsServer;
using hl::test::LocalBackend;
using hl::test::SpacesUser;

namespace {

// Given both to the backend as its OpenAI key and to the fake server as the key to expect, so the
// two must stay equal.
const QString processorEmbeddingKey = QStringLiteral("sk-embeddings");

// Paragraphs too long to share a chunk, so the text makes several.
QString longText(int paragraphs)
{
    // A paragraph is 611 characters for a one-digit number: 11 for "paragraph 0" and 200 times the
    // three of " 내용". longText(5) is therefore 3063 characters, counting the four two-character
    // separators.
    QStringList parts;
    for (int i = 0; i < paragraphs; ++i)
        parts << QStringLiteral("paragraph %1").arg(i) + QStringLiteral(" 내용").repeated(200);
    return parts.join(QStringLiteral("\n\n"));
}

// The columns come in select order: status, chunk count, title, author, url. The count is cast to
// text and nulls become empty strings. Without a row the list is empty, so callers use value(0),
// which then gives an empty string instead of failing on the index.
QStringList fileRow(const QString &fileId)
{
    const auto rows = LocalBackend::instance().sql(
        QStringLiteral("select status, chunks_count::text, coalesce(title, ''), "
                       "coalesce(author, ''), coalesce(url, '') from public.space_files where file_id = $1"),
        {fileId});
    return rows.isEmpty() ? QStringList() : rows.first();
}

QList<QJsonObject> chunkMetadata(const QString &fileId)
{
    QList<QJsonObject> list;
    // The index is cast to int for sorting, since as text "10" would come before "2".
    const auto rows = LocalBackend::instance().sql(
        QStringLiteral("select metadata::text from public.space_documents where file_id = $1 "
                       "order by (metadata->>'chunk_index')::int"),
        {fileId});
    for (const QStringList &row : rows)
        list << QJsonDocument::fromJson(row[0].toUtf8()).object();
    return list;
}

// The file id is fixed, so two items made in one test would name the same row. The reset in init
// keeps the tests apart.
SpaceContentProcessor::Item transcriptItem(const QString &spaceId, const QString &text)
{
    SpaceContentProcessor::Item item;
    item.spaceId = spaceId;
    item.fileId = QStringLiteral("youtube_abcdefghijk_1700000000000");
    item.fileName = QStringLiteral("강연");
    item.fileExt = QStringLiteral("youtube");
    item.title = QStringLiteral("강연");
    item.author = QStringLiteral("채널");
    item.url = QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk");
    item.text = text;
    // This title is separate from item.title above: it is the one expected back in the metadata of
    // the stored chunks.
    item.metadata = QJsonObject{{"title", "강연"}, {"source_type", "youtube"}};
    return item;
}

} // namespace

class SpaceContentProcessorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt calls this before each test function and again for each data row, so a refusal set on the
    // fake server or a cleared key does not reach the next case. The old keys are cleared before
    // the new one is set, as the other order would leave no key.
    void init()
    {
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openai"), processorEmbeddingKey);
        m_embeddings = std::make_unique<FakeEmbeddingsServer>();
        m_embeddings->setExpectedKey(processorEmbeddingKey);
    }

    // The row ends "processed" with the number of chunks actually stored, its columns as written, and
    // the chunks in order with the item's metadata.
    void anItemBecomesItsRowAndChunks()
    {
        SpacesUser alice(QStringLiteral("alice"));
        pointAtFakes(alice);
        const QString space = alice.createSpace({.title = QStringLiteral("Talks")});
        const auto processor = alice.providers().read(hl::spaceContentProcessorProvider);
        QStringList progress;

        // The callback writes to a local list by reference, which is sound because waitFor returns
        // before the list goes out of scope.
        const SpaceContentProcessor::Outcome outcome = hl::test::waitFor(processor->process(
            transcriptItem(space, longText(5)),
            [&progress](const hl::VectorProcessingProgress &notice) { progress << notice.message; }));

        const QList<QJsonObject> chunks = chunkMetadata(outcome.fileId);
        QVERIFY(outcome.succeeded());
        QVERIFY(chunks.size() > 1);
        // The reported count is held against the rows read from the database, not against a number
        // worked out from the text, so a change of chunk size does not break the test.
        QCOMPARE(outcome.chunksCount, chunks.size());
        QCOMPARE(fileRow(outcome.fileId),
                 QStringList({"processed", QString::number(chunks.size()), "강연", "채널",
                              "https://www.youtube.com/watch?v=abcdefghijk"}));
        for (int i = 0; i < chunks.size(); ++i) {
            // A missing index also reads as 0, which would pass for the first chunk. The check
            // needs the later chunks to mean something, hence the demand for more than one above.
            QCOMPARE(chunks[i].value("chunk_index").toInt(), i);
            QCOMPARE(chunks[i].value("title").toString(), QStringLiteral("강연"));
        }
        QCOMPARE(progress.first(), QStringLiteral("텍스트 청크 분할 중..."));
        QCOMPARE(progress.last(), QStringLiteral("처리 완료!"));
    }

    void aFailedItemEndsAsError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("embeddingsRefused");
        QTest::addColumn<bool>("keyMissing");
        // Matched as a part of the error, so the wording around it may change.
        QTest::addColumn<QString>("errorPart");

        QTest::newRow("embeddings refused")
            << longText(3) << true << false << QStringLiteral("임베딩 생성 실패");
        QTest::newRow("no embeddings key")
            << longText(3) << false << true << QStringLiteral("OpenAI API key not available");
        // Neither the server nor the key is disturbed here: the text of spaces and a line break is
        // itself the reason for the failure.
        QTest::newRow("blank text") << QStringLiteral("  \n ") << false << false
                                    << QStringLiteral("저장할 텍스트가 없습니다");
    }

    // Whatever fails, the row is "error" (never left "pending"), no chunk is kept, and the reason
    // comes back to the caller instead of an exception.
    void aFailedItemEndsAsError()
    {
        QFETCH(QString, text);
        QFETCH(bool, embeddingsRefused);
        QFETCH(bool, keyMissing);
        QFETCH(QString, errorPart);
        if (embeddingsRefused)
            m_embeddings->refuse(500, QStringLiteral("model server down"));
        // Undoes the key that init has just set, before the user and the processor exist.
        if (keyMissing)
            hl::test::clearBackendKeys();
        SpacesUser alice(QStringLiteral("alice"));
        pointAtFakes(alice);
        const QString space = alice.createSpace({.title = QStringLiteral("Talks")});
        const auto processor = alice.providers().read(hl::spaceContentProcessorProvider);

        const SpaceContentProcessor::Outcome outcome =
            hl::test::waitFor(processor->process(transcriptItem(space, text)));

        QVERIFY(!outcome.succeeded());
        QVERIFY2(outcome.error.contains(errorPart), qPrintable(outcome.error));
        QCOMPARE(outcome.status, QStringLiteral("error"));
        // Checks the stored row as well as the returned outcome. A row that was never written
        // gives an empty string here and fails too.
        QCOMPARE(fileRow(outcome.fileId).value(0), QStringLiteral("error"));
        QVERIFY(chunkMetadata(outcome.fileId).isEmpty());
    }

    // The edit road writes the row first and vectorises later: the second step finds the row by its id.
    void aPendingRowIsFinishedLater()
    {
        SpacesUser alice(QStringLiteral("alice"));
        pointAtFakes(alice);
        const QString space = alice.createSpace({.title = QStringLiteral("Talks")});
        const auto processor = alice.providers().read(hl::spaceContentProcessorProvider);
        const SpaceContentProcessor::Item item = transcriptItem(space, longText(2));

        // Both steps get the same item, and its file id is what ties the later chunks to this row.
        hl::test::waitFor(processor->insertPending(item));
        QCOMPARE(fileRow(item.fileId).value(0), QStringLiteral("pending"));
        QCOMPARE(fileRow(item.fileId).value(1), QStringLiteral("0"));

        const SpaceContentProcessor::Outcome outcome = hl::test::waitFor(processor->vectorise(item));
        // Takes just the first two columns, status and count. The count must agree with the
        // outcome here and with the stored chunks below.
        QCOMPARE(fileRow(item.fileId).mid(0, 2),
                 QStringList({"processed", QString::number(outcome.chunksCount)}));
        QCOMPARE(chunkMetadata(item.fileId).size(), outcome.chunksCount);
    }

private:
    // Changes the endpoint for this user's providers alone, so a test calls it for the user whose
    // processor it reads. The address is that of the current fake server, which means init must
    // have run.
    void pointAtFakes(SpacesUser &user)
    {
        user.providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenAI, m_embeddings->baseUrl());
    }

    // Replaced in init, so an address taken from it is good for one test run only.
    std::unique_ptr<FakeEmbeddingsServer> m_embeddings;
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
HL_REGISTER_TEST(SpaceContentProcessorTest);
#include "tst_space_content_processor.moc"
