#pragma once

#include "base/state/provider.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/spaces/models/space_content_item.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// Turns one piece of space content (a document's text, a transcript, a note) into its `space_files` row
// and its chunks. Both the creation run and the edit dialog go through it, so a row always ends
// "processed" with the real number of chunks, or "error" — never left "pending" by a failed embedding.
class SpaceContentProcessor
{
public:
    static const QString pendingStatus;
    static const QString processedStatus;
    static const QString errorStatus;

    using Item = SpaceContentItem;

    struct Outcome
    {
        QString fileId;
        QString status;
        int chunksCount = 0;
        // Why the item failed; empty when it was stored.
        QString error;

        bool succeeded() const { return error.isEmpty(); }
    };

    SpaceContentProcessor(backend::SupabaseClient &client, std::shared_ptr<SpaceVectorStoreService> store);

    // Writes the item's row as "pending" (without chunks_count). Throws when the row cannot be written.
    QCoro::Task<void> insertPending(Item item);

    // Stores the text as chunks of the item's row, then marks the row "processed" with their number.
    // Any failure (no text, the embeddings, the writes) marks it "error" and comes back in the outcome;
    // nothing is thrown.
    QCoro::Task<Outcome> vectorise(Item item, SpaceVectorStoreService::ProgressCallback onProgress = {});

    // insertPending, then vectorise. A row that cannot be written is a failed item with no row.
    QCoro::Task<Outcome> process(Item item, SpaceVectorStoreService::ProgressCallback onProgress = {});

    // Sets the status of a row whose content gives no chunks (a file stored only, a text that could not
    // be read). Throws when the row cannot be written.
    QCoro::Task<void> finishWithoutChunks(QString fileId, QString status);

private:
    QCoro::Task<void> writeStatus(QString fileId, QString status, std::optional<int> chunksCount);

    backend::SupabaseClient *m_client;
    std::shared_ptr<SpaceVectorStoreService> m_store;
};

// The one SpaceContentProcessor, over the container's backend client and chunk store.
extern const Provider<std::shared_ptr<SpaceContentProcessor>> spaceContentProcessorProvider;

} // namespace hl
