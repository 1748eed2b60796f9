/*
 * Takes a data folder to a running PostgreSQL server with its schema applied, and hands ownership
 * of it to the caller.
 */
#include "core/cluster_startup.h"

#include "cluster/schema_files.h"
#include "db/database_error.h"
#include "db/pg_connection.h"

namespace hl::localbackend {

std::unique_ptr<PostgresCluster> startCluster(const QString &dataDir, ClusterDurability durability)
{
    PostgresPrograms programs = PostgresPrograms::locate();
    ClusterLayout layout = ClusterLayout::prepare(dataDir, programs);
    auto cluster = std::make_unique<PostgresCluster>(std::move(layout), std::move(programs), durability);
    cluster->ensureInitialized();
    cluster->start();
    // On an exception `cluster` leaves scope and is destroyed, so the caller gets a prepared
    // cluster or none.
    try {
        PgConnection connection(cluster->layout().connectionInfo().toUtf8());
        SchemaFiles(connection).apply();
    } catch (const DatabaseError &error) {
        throw AppException(QStringLiteral("Preparing the database failed: %1").arg(error.message()));
    }
    return cluster;
}

} // namespace hl::localbackend
