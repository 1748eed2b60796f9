/*
 * Brings up one data folder's backend in dependency order and takes it down again. start() takes
 * the folder's lock first, since everything after it assumes sole ownership, and opens the
 * listener last, when the services are ready for requests. Services receive the Backend itself and
 * reach the pool, codec and gateway through its accessors, which dereference pointers that only
 * start() fills.
 */
#include "core/backend.h"

#include "base/error/app_exception.h"
#include "core/cluster_startup.h"
#include "core/service_registry.h"

#include <QDir>

namespace hl::localbackend {

namespace {

// Workers and connections match, so a worker never waits for a connection another worker holds.
constexpr int requestWorkers = 8;

} // namespace

Backend::Backend(QString dataDir, BackendOptions options)
    : m_dataDir(QDir(dataDir).absolutePath()), m_options(options), m_lock(lockFilePath(m_dataDir))
{
}

Backend::~Backend()
{
    // Shutting down is no crash to recover from.
    m_supervisor.reset();
    // Services were handed this Backend, so they end while the gateway and pool still exist.
    m_services.clear();
    m_gateway.reset();
    m_pool.reset();
    m_cluster.reset();
}

QString Backend::lockFilePath(const QString &dataDir)
{
    return QDir(dataDir).absoluteFilePath(QStringLiteral("localbackend.lock"));
}

void Backend::start(quint16 port)
{
    if (!QDir().mkpath(m_dataDir))
        throw AppException(QStringLiteral("Cannot create %1").arg(m_dataDir));
    m_lock.setStaleLockTime(0);
    // Taken before the cluster is touched, so a second backend stops here instead of starting a
    // server on the same files.
    if (!m_lock.tryLock()) {
        qint64 pid = 0;
        QString host;
        QString application;
        m_lock.getLockInfo(&pid, &host, &application);
        throw AppException(
            QStringLiteral("Another local backend (pid %1) already runs on %2").arg(pid).arg(m_dataDir));
    }
    m_cluster = startCluster(m_dataDir, m_options.throwawayData ? ClusterDurability::Throwaway
                                                                : ClusterDurability::Durable);
    m_supervisor = std::make_unique<ClusterSupervisor>(*m_cluster);
    m_secrets = ProjectSecrets::loadOrCreate(m_dataDir);
    m_codec = std::make_unique<JwtCodec>(m_secrets.jwtSecret);
    m_pool = std::make_unique<ConnectionPool>(connectionInfo(), requestWorkers);
    m_gateway = std::make_unique<Gateway>(*m_codec, requestWorkers);
    for (const RegisteredService &registered : registeredServices()) {
        // Stored before it starts, so a service whose start() throws is still destroyed in the
        // destructor's order.
        m_services.push_back(registered.create());
        m_services.back()->start(*this);
    }
    m_gateway->listen(port);
}

QByteArray Backend::connectionInfo() const
{
    return m_cluster->layout().connectionInfo().toUtf8();
}

QUrl Backend::url() const
{
    // Gives port 0 until start() has made the gateway.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_gateway ? m_gateway->port() : 0));
}

} // namespace hl::localbackend
