/*
 * Hands out StorageBucket values that share this client's connection, without a request or a check
 * that the bucket exists.
 */
#include "backend/storage/storage_client.h"

#include <utility>

namespace hl::backend {

StorageClient::StorageClient(std::shared_ptr<const BackendConnection> connection)
    : m_connection(std::move(connection))
{
}

StorageBucket StorageClient::from(const QString &bucket) const
{
    return StorageBucket(m_connection, bucket);
}

} // namespace hl::backend
