/*
 * Opens a superuser connection to a data folder's database; whether the folder's lock is free
 * decides between starting the cluster and joining the one already running.
 */
#include "core/admin_session.h"

#include "core/backend.h"
#include "core/cluster_startup.h"

#include <QDir>

namespace hl::localbackend {

AdminSession::AdminSession(const QString &dataDir)
    : m_dataDir(QDir(dataDir).absolutePath()), m_lock(Backend::lockFilePath(m_dataDir))
{
    QDir().mkpath(m_dataDir);
    // Zero turns off expiry by age, so a gateway's lock holds however long it runs.
    m_lock.setStaleLockTime(0);
    if (m_lock.tryLock()) {
        m_cluster = startCluster(m_dataDir, ClusterDurability::Durable);
        m_connection = std::make_unique<PgConnection>(m_cluster->layout().connectionInfo().toUtf8());
        return;
    }
    // A running gateway owns the folder: talk to its cluster.
    const PostgresPrograms programs = PostgresPrograms::locate();
    const ClusterLayout layout = ClusterLayout::prepare(m_dataDir, programs);
    m_connection = std::make_unique<PgConnection>(layout.connectionInfo().toUtf8());
}

AdminSession::~AdminSession()
{
    // The connection closes before its server stops; m_cluster is null when a gateway owns the
    // folder.
    m_connection.reset();
    m_cluster.reset();
}

} // namespace hl::localbackend
