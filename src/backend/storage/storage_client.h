/*
 * Gives access to storage buckets by name; because the connection is held through a shared
 * pointer, a bucket object stays usable after the client that made it is gone.
 */
#pragma once

#include "backend/storage/storage_bucket.h"

#include <QString>

#include <memory>

namespace hl::backend {

class BackendConnection;

// File storage: `storage().from("avatars").upload(...)`.
class StorageClient
{
public:
    explicit StorageClient(std::shared_ptr<const BackendConnection> connection);

    StorageBucket from(const QString &bucket) const;

private:
    std::shared_ptr<const BackendConnection> m_connection;
};

} // namespace hl::backend
