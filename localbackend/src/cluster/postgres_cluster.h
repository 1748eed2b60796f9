#pragma once

#include "cluster/cluster_layout.h"
#include "cluster/postgres_programs.h"

#include <QObject>
#include <QProcess>

#include <memory>

namespace hl::localbackend {

// How much a cluster's data is worth. Durable data survives a power cut: a commit is acknowledged
// once its log is on the disk. A throwaway cluster (tests) never waits for the disk, so an
// operating-system crash can leave it unreadable. Either way commits are written out of PostgreSQL's
// own memory before they are acknowledged, so PostgreSQL itself being killed loses nothing (which is
// why commits are never acknowledged early: that would lose the last ones on such a kill).
enum class ClusterDurability { Durable, Throwaway };

// The private PostgreSQL cluster of one data folder: created on first use, started with a unix
// socket only, stopped with a fast shutdown. Failures are thrown as AppException.
class PostgresCluster : public QObject
{
    Q_OBJECT
public:
    PostgresCluster(ClusterLayout layout, PostgresPrograms programs, ClusterDurability durability);
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;
    ~PostgresCluster() override;

    const ClusterLayout &layout() const { return m_layout; }

    // initdb when the cluster folder is still empty.
    void ensureInitialized();
    // launch(), then waits until the server answers.
    void start();
    // Starts the server without waiting for it to answer (isAnswering() tells). A server left behind
    // by a crash is stopped first; a stale postmaster.pid is removed.
    void launch();
    void stop();
    // Whether a server answers on this data folder's socket (for example one started by a running
    // gateway).
    bool isAnswering() const;
    // The last lines of the server's log, to show why it would not start.
    QString logTail() const;

Q_SIGNALS:
    // The server started by launch() ended without stop() asking it to (killed, crashed, or it
    // gave up starting).
    void serverExited();

private:
    qint64 recordedServerPid() const;
    void clearLeftovers();
    void installModules();
    void waitUntilAnswering();

    ClusterLayout m_layout;
    PostgresPrograms m_programs;
    ClusterDurability m_durability;
    std::unique_ptr<QProcess> m_server;
};

} // namespace hl::localbackend
