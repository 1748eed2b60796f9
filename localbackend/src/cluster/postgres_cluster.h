#pragma once

#include "cluster/cluster_layout.h"
#include "cluster/postgres_programs.h"

#include <QProcess>

#include <memory>

namespace hl::localbackend {

// The private PostgreSQL cluster of one data folder: created on first use, started with a unix
// socket only, stopped with a fast shutdown. Failures are thrown as AppException.
class PostgresCluster
{
public:
    PostgresCluster(ClusterLayout layout, PostgresPrograms programs);
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;
    ~PostgresCluster();

    const ClusterLayout &layout() const { return m_layout; }

    // initdb when the cluster folder is still empty.
    void ensureInitialized();
    // A server left behind by a crash is stopped first; a stale postmaster.pid is removed.
    void start();
    void stop();
    // Whether a server answers on this data folder's socket (for example one started by a running
    // gateway).
    bool isAnswering() const;

private:
    qint64 recordedServerPid() const;
    void clearLeftovers();
    void installModules();
    void waitUntilAnswering();
    QString logTail() const;

    ClusterLayout m_layout;
    PostgresPrograms m_programs;
    std::unique_ptr<QProcess> m_server;
};

} // namespace hl::localbackend
