/*
 * Stores documents as embedded chunks and searches them for a question. When storing, the text is
 * split, batches are sent for embedding slightly ahead of the one being read, and the rows go to a
 * ChunkRowWriter, which is finished on success or discarded on failure. When searching, a model
 * breaks the question into queries, each is embedded and run through a database function, and the
 * hits are merged into one ranked list. Both paths use the same embedding service, so queries and
 * chunks get comparable vectors.
 */
#include "features/ai/services/space_vector_store_service.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/text/stable_text_hash.h"
#include "base/time/iso_date_time_writer.h"
#include "features/ai/services/chat_initialization_service.h"
#include "features/ai/services/chunk_metadata.h"
#include "features/ai/services/chunk_row_writer.h"
#include "features/ai/services/embedding_service.h"
#include "features/ai/services/function_api_key.h"
#include "features/ai/services/llm_model_service.h"
#include "features/ai/services/vector_text.h"
#include "llm/text/recursive_character_text_splitter.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <deque>
#include <exception>

namespace hl {

namespace {

// Both limits go to the database function with each query, so they apply to one search; the merged
// list is not cut again.
constexpr double matchThreshold = 0.05;
constexpr int matchCount = 6;
// Rows per insert request: a long document's chunks go in pages of this size (about 1.5 MB each).
constexpr qsizetype chunkRowsPerInsert = 100;
// Embedding requests out at once while a document is embedded.
constexpr std::size_t batchesOut = 2;

// The callback is optional, and calling an empty std::function would throw, hence the test.
void report(const SpaceVectorStoreService::ProgressCallback &onProgress, const QString &message)
{
    if (onProgress)
        onProgress(VectorProcessingProgress{message});
}

// Neighbouring chunks can share up to 200 units of text, so a passage cut at a border keeps some
// context. Changing these sizes affects only documents processed afterwards; stored chunks keep
// their old cut.
QStringList splitIntoChunks(const QString &text)
{
    llm::RecursiveCharacterTextSplitter::Options options;
    options.chunkSize = 1000;
    options.chunkOverlap = 200;
    return llm::RecursiveCharacterTextSplitter(options).splitText(text);
}

// The search argument carries the vector as a JSON array, whereas stored rows carry it as the text
// made by vectorText.
QJsonArray numbers(const QList<double> &vector)
{
    QJsonArray array;
    for (const double component : vector)
        array.append(component);
    return array;
}

// Decides which hits count as the same chunk. A text id is used as it is and a numeric one as
// integer text, so "42" and 42 give the same key. Without an id the content's hash stands in, so
// rows with equal text merge.
QString mergeKey(const QJsonObject &row)
{
    const QJsonValue id = row.value(QStringLiteral("id"));
    if (id.isString())
        return id.toString();
    if (id.isDouble())
        return QString::number(id.toInteger());
    return QString::number(stableTextHash(row.value(QStringLiteral("content")).toString()));
}

// The list must not be empty, since the end iterator would be dereferenced. The merge below keeps
// to this by adding a similarity for each entry it creates.
double maxOf(const QList<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

// Needs at least one value as well; an empty list would divide by zero and give NaN.
double meanOf(const QList<double> &values)
{
    double total = 0.0;
    for (const double value : values)
        total += value;
    return total / values.size();
}

void printDecomposition(const MultiQueryResult &decomposition)
{
    printLine(QStringLiteral("🔍 Query Decomposition:"));
    printLine(QStringLiteral("  Strategy: ") + decomposition.strategy);
    printLine(QStringLiteral("  Reasoning: ") + decomposition.reasoning);
    printLine(QStringLiteral("  Queries: ") + decomposition.queries.join(QStringLiteral(", ")));
}

} // namespace

// The client is kept as a plain pointer and not owned, so it must outlive the service and any task
// still running on it. The two shared pointers are dereferenced later without a test and must not
// be null.
SpaceVectorStoreService::SpaceVectorStoreService(backend::SupabaseClient &client,
                                                 std::shared_ptr<EmbeddingService> embeddingService,
                                                 std::shared_ptr<const llm::LlmEndpoints> llmEndpoints)
    : m_client(&client)
    , m_embeddingService(std::move(embeddingService))
    , m_llmEndpoints(std::move(llmEndpoints))
{
}

// The parameters are taken by value because the coroutine's frame must keep them across each
// suspension, after the caller's own arguments may be gone. Success returns from inside the try
// block; a failure at any step falls through to the cleanup after it.
QCoro::Task<int> SpaceVectorStoreService::processSpaceDocument(QString text, QString fileId, QString fileName,
                                                               QString spaceId, QJsonObject fileMetadata,
                                                               ProgressCallback onProgress)
{
    // Each batch's rows go to the writer at once: their inserts run while later batches are embedded.
    ChunkRowWriter writer(*m_client, spaceId, fileId, chunkRowsPerInsert);
    // Embedding requests sent and not yet read, in chunk order.
    std::deque<QCoro::Task<QList<QList<double>>>> asked;
    // Carries the failure out of the catch block, because co_await is not allowed inside a handler
    // and the cleanup has to wait. The writer and the queue are declared outside the try block for
    // the same cleanup.
    std::exception_ptr failure;
    try {
        printLine(QStringLiteral("📄 Space 문서 벡터 처리 시작: ") + fileName);
        report(onProgress, QStringLiteral("텍스트 청크 분할 중..."));
        const QString apiKey = co_await requireOpenAiApiKey(*m_client);

        const QStringList chunks = splitIntoChunks(text);
        const int total = int(chunks.size());
        const QString splitDone = QString::number(total) + QStringLiteral("개 청크로 분할 완료");
        report(onProgress, splitDone);
        printLine(QStringLiteral("📄 텍스트를 ") + splitDone);

        // Must be positive: the loops below advance by it and would not end with 0.
        const qsizetype batchSize = m_embeddingService->batchSize();
        // Two batches are out at a time: the service answers the next one while this one's answer is
        // read and its rows are made and stored.
        int firstUnasked = 0;
        // Call this only while chunks remain, or it would send an empty batch. With 45 chunks and
        // a batch size of 20, successive calls start at 0, 20 and 40 and move `firstUnasked` to
        // 20, 40 and 45.
        const auto askForNext = [&] {
            const int start = firstUnasked;
            firstUnasked = int(qMin<qsizetype>(start + batchSize, total));
            for (int index = start; index < firstUnasked; ++index)
                report(onProgress, QStringLiteral("임베딩 생성 중... (%1/%2)").arg(index + 1).arg(total));
            // A QCoro task starts running when it is called, so the request is under way before
            // anything awaits it. mid() stops at the end of the list, which makes the last batch
            // shorter.
            asked.push_back(m_embeddingService->generateEmbeddings(apiKey, chunks.mid(start, batchSize)));
        };
        // With no chunks, neither this loop nor the next one runs, and the file is stamped with a
        // count of 0.
        while (firstUnasked < total && asked.size() < batchesOut)
            askForNext();
        // `start` moves in the same strides as askForNext, so the front of the queue is the batch
        // beginning at `start`. For 45 chunks in batches of 20, the first pass reads batch 0 and
        // asks for 40, and the next two passes drain the queue.
        for (int start = 0; start < total; start += int(batchSize)) {
            // Taken off the queue before it is awaited, so that if it fails the cleanup does not
            // await the same task again.
            const QCoro::Task<QList<QList<double>>> answering = std::move(asked.front());
            asked.pop_front();
            QList<QList<double>> embeddings;
            try {
                embeddings = co_await answering;
            } catch (...) {
                // The first chunk of the batch names the failure: none of the batch was embedded.
                const QString cause = errorText(std::current_exception());
                printWarning(QStringLiteral("❌ 청크 %1 임베딩 실패: ").arg(start + 1) + cause);
                throw AppException(QStringLiteral("청크 %1 임베딩 생성 실패: ").arg(start + 1) + cause);
            }
            // Asking only after an answer has arrived keeps the number of batches out within the
            // limit; asking before the rows are made lets the service work meanwhile.
            if (firstUnasked < total)
                askForNext();
            const QStringList batch = chunks.mid(start, batchSize);
            QList<QJsonObject> rows;
            rows.reserve(batch.size());
            for (qsizetype offset = 0; offset < batch.size(); ++offset) {
                // `index` counts through the whole document and `offset` through the batch: offset
                // 4 in the batch starting at 40 is chunk 44. The embeddings are read by `offset`,
                // so the service must give one vector per chunk, in the order asked.
                const int index = start + int(offset);
                // Taken once per row, so the metadata and `created_at` are made from the same
                // moment.
                const QDateTime now = QDateTime::currentDateTime();
                rows.append(QJsonObject{
                    {QStringLiteral("space_id"), spaceId},
                    {QStringLiteral("file_id"), fileId},
                    {QStringLiteral("content"), chunks[index]},
                    {QStringLiteral("embedding"), vectorText(embeddings[offset])},
                    {QStringLiteral("metadata"),
                     ChunkMetadata::generate(chunks[index], fileName, index, total, fileMetadata, now)},
                    {QStringLiteral("created_at"), toIsoLocal(now)},
                });
                printLine(QStringLiteral("✅ 청크 %1/%2 임베딩 완료").arg(index + 1).arg(total));
            }
            QCoro::Task<void> adding = writer.add(std::move(rows));
            co_await adding;
        }

        report(onProgress, QStringLiteral("벡터 데이터 저장 중..."));
        // Finishing comes before the `space_files` update, so a failure thrown here leaves the
        // file without a new count.
        QCoro::Task<void> finishing = writer.finish();
        co_await finishing;
        printLine(QStringLiteral("✅ %1개 벡터 데이터 저장 완료").arg(total));

        report(onProgress, QStringLiteral("파일 정보 업데이트 중..."));
        // The file's `created_at` is overwritten too, with the time its processing ended. If the
        // update throws, the chunks are discarded although their inserts had gone through.
        const QJsonObject fileValues{
            {QStringLiteral("chunks_count"), total},
            {QStringLiteral("created_at"), toIsoLocal(QDateTime::currentDateTime())}};
        co_await m_client->from(QStringLiteral("space_files"))
            .update(fileValues)
            .eq(QStringLiteral("file_id"), fileId);

        report(onProgress, QStringLiteral("처리 완료!"));
        printLine(QStringLiteral("✅ Space 문서 벡터 처리 완료: ") + fileName);
        co_return total;
    } catch (...) {
        failure = std::current_exception();
    }
    // Batches asked for ahead end before the failure goes up; their answers are not needed.
    while (!asked.empty()) {
        const QCoro::Task<QList<QList<double>>> abandoned = std::move(asked.front());
        asked.pop_front();
        try {
            co_await abandoned;
        } catch (...) {
            // Its own failure adds nothing to the one already held.
        }
    }
    // Pages stored before the failure go back out, so a failed document leaves no chunks to be found.
    QCoro::Task<void> discarding = writer.discard();
    co_await discarding;
    printWarning(QStringLiteral("❌ Space 문서 벡터 처리 실패: ") + errorText(failure));
    // Rethrows the held exception itself, so the caller sees its original type and message.
    std::rethrow_exception(failure);
}

// `apiKey` and `displayName` serve only the model that breaks up the question; each search obtains
// the OpenAI key for embeddings by itself. The queries run one after another, so their results are
// kept in the model's order, which later settles ties in the ranking.
QCoro::Task<QList<QJsonObject>> SpaceVectorStoreService::searchWithMultipleQueries(QString question,
                                                                                   QStringList spaceIds,
                                                                                   QString apiKey,
                                                                                   QString displayName)
{
    try {
        const MultiQueryResult decomposition = co_await decomposeComplexQuery(question, displayName, apiKey);
        QList<QuerySearchResult> kept;
        std::exception_ptr lastFailure;
        for (const QString &query : decomposition.queries) {
            try {
                QuerySearchResult result = co_await _performSingleSearch(query, spaceIds);
                printLine(QStringLiteral("🔎 Search completed for: \"%1\" - %2 results, avg similarity: %3")
                              .arg(query, QString::number(result.results.size()),
                                   QString::number(result.averageSimilarity, 'f', 3)));
                kept.append(std::move(result));
            } catch (...) {
                // The other queries may still find the context; only when none could search is it a failure.
                lastFailure = std::current_exception();
                printWarning(QStringLiteral("Search failed for query \"%1\": ").arg(query) +
                             errorText(lastFailure));
            }
        }
        // A search that found no rows still counts as done and is in `kept`, so an empty result is
        // not mistaken for a failure. If the model gave no queries, there is no failure to rethrow
        // and the answer is an empty list.
        if (kept.isEmpty() && lastFailure)
            std::rethrow_exception(lastFailure);
        co_return _combineAndDeduplicateResults(kept, decomposition);
    } catch (...) {
        const QString message =
            QStringLiteral("Multi-query search failed: ") + errorText(std::current_exception());
        printWarning(message);
        throw AppException(message);
    }
}

// Creating the model, calling it and parsing its answer share one try block, so an exception from
// any of them leads to the same fallback.
QCoro::Task<MultiQueryResult>
SpaceVectorStoreService::decomposeComplexQuery(QString question, QString displayName, QString apiKey)
{
    MultiQueryResult decomposition;
    try {
        const std::unique_ptr<llm::ChatModel> model =
            LLMModelService::createChatModel(*m_llmEndpoints, apiKey, displayName, 0.1);
        const QList<llm::ChatMessage> messages =
            ChatInitializationService::getMultiQueryDecompositionMessages(question, displayName);
        const llm::ChatMessage answer = co_await model->invoke(messages);
        decomposition = ChatInitializationService::parseMultiQueryResult(answer.content());
        printDecomposition(decomposition);
    } catch (...) {
        printWarning(QStringLiteral("Query decomposition failed: ") + errorText(std::current_exception()));
        // Replaces the whole result, so nothing from a partly handled answer remains beside the
        // question.
        decomposition = MultiQueryResult{QStringList{question}, QStringLiteral("single"),
                                         QStringLiteral("Fallback due to decomposition error")};
    }
    co_return decomposition;
}

QCoro::Task<QuerySearchResult> SpaceVectorStoreService::_performSingleSearch(QString query,
                                                                             QStringList spaceIds)
{
    // The key and the embedding are obtained outside the try block below, so their failures go up
    // without the "Search error: " prefix.
    const QString apiKey = co_await requireOpenAiApiKey(*m_client);
    const QList<double> embedding = co_await m_embeddingService->generateEmbedding(apiKey, query);
    const QJsonObject args{
        {QStringLiteral("query_embedding"), numbers(embedding)},
        {QStringLiteral("match_threshold"), matchThreshold},
        {QStringLiteral("match_count"), matchCount},
        {QStringLiteral("space_ids"), QJsonArray::fromStringList(spaceIds)},
    };
    QJsonValue answer;
    try {
        answer = co_await m_client->rpc(QStringLiteral("match_space_documents"), args);
    } catch (const AppException &error) {
        throw AppException(QStringLiteral("Search error: ") + error.message());
    }
    QList<QJsonObject> rows;
    // An answer that is not an array converts to an empty one, so a null answer reads as no hits.
    for (const QJsonValue &row : answer.toArray())
        rows.append(row.toObject());
    co_return QuerySearchResult::of(query, std::move(rows));
}

// Works in three steps: group the hits by mergeKey, write one row per group with its figures
// added, then sort. A chunk found by two queries with similarities 0.6 and 0.8 gets `query_count`
// 2, `max_similarity` 0.8 and `avg_similarity` 0.7.
QList<QJsonObject>
SpaceVectorStoreService::_combineAndDeduplicateResults(const QList<QuerySearchResult> &results,
                                                       const MultiQueryResult &decomposition)
{
    struct Merged
    {
        QJsonObject row;
        QStringList queries;
        QList<double> similarities;
    };
    // QHash has no dependable order, so the keys are also listed as first seen; the stable sort
    // below relies on this for repeatable ties.
    QStringList keysInOrder;
    QHash<QString, Merged> merged;
    for (const QuerySearchResult &result : results) {
        for (const QJsonObject &row : result.results) {
            const QString key = mergeKey(row);
            auto it = merged.find(key);
            // The row from the first query to find the chunk is the one kept, with that query's
            // own "similarity"; later hits add only to the two lists.
            if (it == merged.end()) {
                it = merged.insert(key, Merged{row, {}, {}});
                keysInOrder.append(key);
            }
            it->queries.append(result.query);
            it->similarities.append(row.value(QStringLiteral("similarity")).toDouble(0.0));
        }
    }

    // This is the first query of the decomposition, which is the user's question itself in the
    // fallback but may be worded differently otherwise. value(0) gives an empty text when there
    // are no queries.
    const QString originalQuery = decomposition.queries.value(0);
    QList<QJsonObject> rows;
    rows.reserve(keysInOrder.size());
    for (const QString &key : keysInOrder) {
        const Merged &entry = merged[key];
        QJsonObject row = entry.row;
        row.insert(QStringLiteral("matched_queries"), QJsonArray::fromStringList(entry.queries));
        row.insert(QStringLiteral("query_count"), entry.queries.size());
        row.insert(QStringLiteral("max_similarity"), maxOf(entry.similarities));
        row.insert(QStringLiteral("avg_similarity"), meanOf(entry.similarities));
        row.insert(QStringLiteral("original_query"), originalQuery);
        row.insert(QStringLiteral("search_strategy"), decomposition.strategy);
        row.insert(QStringLiteral("decomposition_reasoning"), decomposition.reasoning);
        rows.append(row);
    }
    // The number of queries outweighs similarity: a chunk found twice with a best of 0.4 comes
    // before one found once with 0.9. Full ties keep the order in which the chunks were first
    // seen.
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const auto value = [](const QJsonObject &row, const char *key) {
            return row.value(QLatin1String(key)).toDouble();
        };
        // A later key is consulted only when the earlier ones are exactly equal, which keeps the
        // ordering consistent, as the sort requires.
        for (const char *key : {"query_count", "max_similarity", "avg_similarity"}) {
            if (value(a, key) != value(b, key))
                return value(a, key) > value(b, key);
        }
        return false;
    });

    const auto multiMatches = std::count_if(rows.begin(), rows.end(), [](const QJsonObject &row) {
        return row.value(QStringLiteral("query_count")).toInt() > 1;
    });
    printLine(QStringLiteral("📊 Search Summary:"));
    // `results` holds only the searches that succeeded, so failed queries are not in this number.
    printLine(QStringLiteral("  Total queries: %1").arg(results.size()));
    printLine(QStringLiteral("  Unique documents found: %1").arg(rows.size()));
    printLine(QStringLiteral("  Multi-query matches: %1").arg(multiMatches));
    return rows;
}

const Provider<std::shared_ptr<SpaceVectorStoreService>> spaceVectorStoreServiceProvider{[](Ref &ref) {
    return std::make_shared<SpaceVectorStoreService>(*ref.watch(backendClientProvider),
                                                     ref.watch(embeddingServiceProvider),
                                                     ref.watch(llm::llmEndpointsProvider));
}};

} // namespace hl
