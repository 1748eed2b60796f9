#pragma once

#include "cluster/postgres_cluster.h"
#include "db/pg_connection.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace hl::localbackend {

// Superuser access to a data folder's database for admin commands. When a gateway runs on the
// folder its cluster is used as it is; otherwise the cluster is started (schema applied) for the
// lifetime of the session and stopped afterwards. Throws AppException.
class AdminSession
{
public:
    explicit AdminSession(const QString &dataDir);
    AdminSession(const AdminSession &) = delete;
    AdminSession &operator=(const AdminSession &) = delete;
    ~AdminSession();

    PgConnection &connection() { return *m_connection; }
    const QString &dataDir() const { return m_dataDir; }

private:
    QString m_dataDir;
    QLockFile m_lock;
    std::unique_ptr<PostgresCluster> m_cluster;
    std::unique_ptr<PgConnection> m_connection;
};

} // namespace hl::localbackend
