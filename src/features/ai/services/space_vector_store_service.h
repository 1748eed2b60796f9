#pragma once

#include "base/state/provider.h"
#include "features/ai/services/multi_query_result.h"
#include "features/ai/services/query_search_result.h"
#include "features/ai/services/vector_processing_progress.h"
#include "llm/providers/llm_endpoints.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

class EmbeddingService;

// The chunk store of knowledge spaces (`space_documents`): writes a text as embedded chunks, and
// answers a question by searching the chosen spaces with several model-made queries.
class SpaceVectorStoreService
{
public:
    using ProgressCallback = std::function<void(const VectorProcessingProgress &)>;

    SpaceVectorStoreService(backend::SupabaseClient &client,
                            std::shared_ptr<EmbeddingService> embeddingService,
                            std::shared_ptr<const llm::LlmEndpoints> llmEndpoints);

    // Splits the text into chunks, embeds them in batches in chunk order, the next batch going out while
    // the answer to the one before is awaited and its rows are made (each chunk's progress text is
    // reported before its batch goes; at most two batches are out at once), stores the chunk rows in chunk
    // order, in inserts of a bounded number of rows that run while later batches are embedded, and then
    // stamps the file's `space_files` row with the count. Gives the number of chunks. A failure stores no
    // chunks (pages already stored are deleted again); every failure is printed and thrown.
    QCoro::Task<int> processSpaceDocument(QString text, QString fileId, QString fileName, QString spaceId,
                                          QJsonObject fileMetadata = {}, ProgressCallback onProgress = {});

    // The merged hits of every search query the model made of the question, best first. A query that
    // fails is skipped while another one searched; when every query failed, or something outside the
    // searches did, it throws "Multi-query search failed: ...".
    QCoro::Task<QList<QJsonObject>> searchWithMultipleQueries(QString question, QStringList spaceIds,
                                                              QString apiKey, QString displayName);

    // Never throws: without a model answer the question itself is the one query.
    QCoro::Task<MultiQueryResult> decomposeComplexQuery(QString question, QString displayName,
                                                        QString apiKey);

    QCoro::Task<QuerySearchResult> _performSingleSearch(QString query, QStringList spaceIds);

    // One row per chunk, with the queries that found it and their similarities, ordered by how many
    // queries found it, then by best and mean similarity.
    static QList<QJsonObject> _combineAndDeduplicateResults(const QList<QuerySearchResult> &results,
                                                            const MultiQueryResult &decomposition);

private:
    backend::SupabaseClient *m_client;
    std::shared_ptr<EmbeddingService> m_embeddingService;
    std::shared_ptr<const llm::LlmEndpoints> m_llmEndpoints;
};

// The one SpaceVectorStoreService, over the container's backend client.
extern const Provider<std::shared_ptr<SpaceVectorStoreService>> spaceVectorStoreServiceProvider;

} // namespace hl
