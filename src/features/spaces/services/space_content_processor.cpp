/*
 * Takes one content item through its row in space_files: the row is inserted as pending, the text
 * goes to the vector store, and the row is then updated with the result. The full run chains the
 * insert and the vectorising step, while a caller that already has a row can start at the second.
 * Failures in these two become an Outcome, whereas the bare insert and the chunkless finish let
 * exceptions through. The object keeps no state per item, only the client and the store, and rows
 * are found again by file_id.
 */
#include "features/spaces/services/space_content_processor.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"

#include <exception>

namespace hl {

namespace {

const QString processorFilesTable = QStringLiteral("space_files");

} // namespace

const QString SpaceContentProcessor::pendingStatus = QStringLiteral("pending");
const QString SpaceContentProcessor::processedStatus = QStringLiteral("processed");
const QString SpaceContentProcessor::errorStatus = QStringLiteral("error");

// The client is kept as a plain pointer and is not owned, so it must outlive this object and its
// running coroutines; the store is kept alive by the shared pointer.
SpaceContentProcessor::SpaceContentProcessor(backend::SupabaseClient &client,
                                             std::shared_ptr<SpaceVectorStoreService> store)
    : m_client(&client), m_store(std::move(store))
{
}

QCoro::Task<void> SpaceContentProcessor::insertPending(Item item)
{
    QJsonObject row{{QStringLiteral("file_id"), item.fileId},
                    {QStringLiteral("space_id"), item.spaceId},
                    {QStringLiteral("file_name"), item.fileName},
                    {QStringLiteral("file_ext"), item.fileExt},
                    {QStringLiteral("status"), pendingStatus}};
    // An unset optional leaves its column out of the insert instead of sending an empty text.
    if (item.title)
        row.insert(QStringLiteral("title"), *item.title);
    if (item.author)
        row.insert(QStringLiteral("author"), *item.author);
    if (item.url)
        row.insert(QStringLiteral("url"), *item.url);
    co_await m_client->from(processorFilesTable).insert(row);
}

QCoro::Task<SpaceContentProcessor::Outcome>
SpaceContentProcessor::vectorise(Item item, SpaceVectorStoreService::ProgressCallback onProgress)
{
    // Starts as a failure and turns to success only once the status write has gone through. If 12
    // chunks are stored but that write throws, the outcome still says "error" with chunksCount 0.
    Outcome outcome{.fileId = item.fileId, .status = errorStatus};
    try {
        // Thrown inside the try so that blank text takes the same route as a failed embedding:
        // logged, written to the row and returned.
        if (item.text.trimmed().isEmpty())
            throw AppException(QStringLiteral("저장할 텍스트가 없습니다"));
        const int chunks = co_await m_store->processSpaceDocument(item.text, item.fileId, item.fileName,
                                                                  item.spaceId, item.metadata, onProgress);
        co_await writeStatus(item.fileId, processedStatus, chunks);
        outcome.status = processedStatus;
        outcome.chunksCount = chunks;
        co_return outcome;
    } catch (...) {
        outcome.error = errorText(std::current_exception());
        printWarning(QStringLiteral("❌ ") + item.fileName + QStringLiteral(": ") + outcome.error);
    }
    // This write stands after the handler because C++ forbids co_await inside a catch block.
    // Successful runs have already returned above.
    try {
        co_await writeStatus(item.fileId, errorStatus, std::nullopt);
    } catch (...) {
        // The outcome carries the error to the user whether or not the row took it.
        printWarning(QStringLiteral("❌ 에러 상태 저장 실패: ") + errorText(std::current_exception()));
    }
    co_return outcome;
}

QCoro::Task<SpaceContentProcessor::Outcome>
SpaceContentProcessor::process(Item item, SpaceVectorStoreService::ProgressCallback onProgress)
{
    try {
        // Passes a copy, as the item is still needed by the handler below and by the vectorising
        // step.
        co_await insertPending(item);
    } catch (...) {
        Outcome failed{.fileId = item.fileId, .status = errorStatus};
        failed.error = errorText(std::current_exception());
        printWarning(QStringLiteral("❌ ") + item.fileName + QStringLiteral(": ") + failed.error);
        co_return failed;
    }
    co_return co_await vectorise(std::move(item), std::move(onProgress));
}

QCoro::Task<void> SpaceContentProcessor::finishWithoutChunks(QString fileId, QString status)
{
    co_await writeStatus(std::move(fileId), std::move(status), 0);
}

QCoro::Task<void> SpaceContentProcessor::writeStatus(QString fileId, QString status,
                                                     std::optional<int> chunksCount)
{
    // Without a count the chunks_count column is not part of the update and keeps its value; a
    // count of 0 is written as 0.
    QJsonObject values{{QStringLiteral("status"), status}};
    if (chunksCount)
        values.insert(QStringLiteral("chunks_count"), *chunksCount);
    co_await m_client->from(processorFilesTable).update(values).eq(QStringLiteral("file_id"), fileId);
}

const Provider<std::shared_ptr<SpaceContentProcessor>> spaceContentProcessorProvider{[](Ref &ref) {
    return std::make_shared<SpaceContentProcessor>(*ref.watch(backendClientProvider),
                                                   ref.watch(spaceVectorStoreServiceProvider));
}};

} // namespace hl
