#pragma once

#include "cluster/cluster_supervisor.h"
#include "cluster/postgres_cluster.h"
#include "core/backend_options.h"
#include "core/project_secrets.h"
#include "core/service.h"
#include "db/connection_pool.h"
#include "http/gateway.h"
#include "jwt/jwt_codec.h"

#include <QLockFile>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

namespace hl::localbackend {

// The running local backend of one data folder, and what every service gets to work with: the
// folder, the options it was started with, the project secrets and their JWT codec, the
// connection pool, and the gateway. The cluster is started again should PostgreSQL end under it.
// Destruction goes in reverse: services, gateway, pool, then the cluster is stopped.
class Backend
{
public:
    explicit Backend(QString dataDir, BackendOptions options = {});
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;
    ~Backend();

    // Cluster, schema, pool, services, then the listener. Throws AppException.
    void start(quint16 port);

    const QString &dataDir() const { return m_dataDir; }
    const BackendOptions &options() const { return m_options; }
    const ProjectSecrets &secrets() const { return m_secrets; }
    const JwtCodec &jwt() const { return *m_codec; }
    ConnectionPool &pool() { return *m_pool; }
    Gateway &gateway() { return *m_gateway; }
    // Superuser connection settings, for services that keep a dedicated connection (LISTEN).
    QByteArray connectionInfo() const;
    // http://127.0.0.1:PORT once listening.
    QUrl url() const;

    static QString lockFilePath(const QString &dataDir);

private:
    QString m_dataDir;
    BackendOptions m_options;
    QLockFile m_lock;
    std::unique_ptr<PostgresCluster> m_cluster;
    std::unique_ptr<ClusterSupervisor> m_supervisor;
    ProjectSecrets m_secrets;
    std::unique_ptr<JwtCodec> m_codec;
    std::unique_ptr<ConnectionPool> m_pool;
    std::unique_ptr<Gateway> m_gateway;
    std::vector<std::unique_ptr<Service>> m_services;
};

} // namespace hl::localbackend
