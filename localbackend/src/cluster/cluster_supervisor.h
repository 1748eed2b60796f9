#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>

namespace hl::localbackend {

class PostgresCluster;

// Keeps the gateway's cluster running. When PostgreSQL ends without being asked (killed, out of
// memory) it is started again on the event loop, so that requests meanwhile get a quick "unavailable"
// answer instead of waiting; the connection pools and the change feed reconnect on their own. A
// server that keeps ending is not started for ever: past maxRestartsPerMinute the supervisor stops
// trying and says so on the console.
class ClusterSupervisor : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxRestartsPerMinute = 3;

    explicit ClusterSupervisor(PostgresCluster &cluster, QObject *parent = nullptr);

private:
    enum class State { Running, Starting, GivenUp };

    void handleServerExit();
    void launch();
    void checkAnswering();
    // A start that failed is tried again shortly, until the start's time is up.
    void retryOrGiveUp(const QString &failure);
    bool restartedTooOften();
    void giveUp(const QString &why, bool showLog);

    PostgresCluster &m_cluster;
    State m_state = State::Running;
    QElapsedTimer m_clock;
    std::deque<qint64> m_exitTimesMs; // unexpected ends within the last minute
    QDeadlineTimer m_startDeadline;
    QTimer m_answerPoll;
    QTimer m_retryTimer;
};

} // namespace hl::localbackend
