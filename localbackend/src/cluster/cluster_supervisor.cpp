/*
 * Restarts the database server after an unexpected end, as a small state machine driven by one
 * signal and two timers. An exit while Running moves it to Starting and arms the retry timer;
 * launch() then starts the server and hands over to the answer poll, which goes back to Running on
 * the first answer. A failed attempt returns to the retry timer until the start's deadline has
 * passed. GivenUp is final: no path leads out of it.
 */
#include "cluster/cluster_supervisor.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "cluster/postgres_cluster.h"

#include <chrono>

namespace hl::localbackend {

using namespace std::chrono_literals;

namespace {

constexpr qint64 restartWindowMs = 60000;
// As long as a first start may take: crash recovery replays the log first.
constexpr auto startTimeLimit = 60s;
constexpr auto answerPollInterval = 50ms;
// Processes of the ended server may hold its shared memory for a moment, and a server started
// meanwhile refuses to run: each start comes this long after the last end.
constexpr auto retryDelay = 200ms;

} // namespace

ClusterSupervisor::ClusterSupervisor(PostgresCluster &cluster, QObject *parent)
    : QObject(parent), m_cluster(cluster)
{
    m_clock.start();
    m_answerPoll.setInterval(answerPollInterval);
    connect(&m_answerPoll, &QTimer::timeout, this, &ClusterSupervisor::checkAnswering);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryDelay);
    connect(&m_retryTimer, &QTimer::timeout, this, &ClusterSupervisor::launch);
    connect(&m_cluster, &PostgresCluster::serverExited, this, &ClusterSupervisor::handleServerExit);
}

void ClusterSupervisor::handleServerExit()
{
    switch (m_state) {
    case State::Running:
        if (restartedTooOften()) {
            giveUp(QStringLiteral("PostgreSQL stopped %1 times within a minute").arg(m_exitTimesMs.size()),
                   false);
            return;
        }
        printWarning(QStringLiteral("PostgreSQL stopped unexpectedly; starting it again"));
        m_state = State::Starting;
        // Set once per recovery, not per attempt, so repeated failed starts share the same 60
        // seconds.
        m_startDeadline.setRemainingTime(startTimeLimit);
        // Not from inside the ended process's own signal, whose object the start replaces.
        m_retryTimer.start();
        return;
    case State::Starting:
        // The ended server cannot answer any more; the next launch() starts the polling again.
        m_answerPoll.stop();
        retryOrGiveUp(QStringLiteral("it ended while starting"));
        return;
    case State::GivenUp:
        return;
    }
}

void ClusterSupervisor::launch()
{
    try {
        m_cluster.launch();
    } catch (const AppException &error) {
        // launch() throws before it has connected the new process's exit signal, so a failure here
        // is reported by the exception alone.
        retryOrGiveUp(error.message());
        return;
    }
    m_answerPoll.start();
}

void ClusterSupervisor::checkAnswering()
{
    if (m_cluster.isAnswering()) {
        m_answerPoll.stop();
        m_state = State::Running;
        printLine(QStringLiteral("PostgreSQL runs again"));
        return;
    }
    if (m_startDeadline.hasExpired()) {
        m_answerPoll.stop();
        // stop() disconnects the exit signal first, so this end does not come back as one more
        // failed start.
        m_cluster.stop();
        giveUp(QStringLiteral("PostgreSQL did not start again in time"), true);
    }
}

void ClusterSupervisor::retryOrGiveUp(const QString &failure)
{
    if (m_startDeadline.hasExpired()) {
        giveUp(QStringLiteral("PostgreSQL could not be started again: %1").arg(failure), true);
        return;
    }
    m_retryTimer.start();
}

bool ClusterSupervisor::restartedTooOften()
{
    const qint64 now = m_clock.elapsed();
    m_exitTimesMs.push_back(now);
    // The end just added has age 0, so the loop stops there at the latest and the queue is not
    // emptied. Ends at 0, 10, 30 and 50 seconds leave four entries, more than the three allowed;
    // had the last come at 61 seconds, the first would have dropped out and a restart would
    // follow.
    while (now - m_exitTimesMs.front() > restartWindowMs)
        m_exitTimesMs.pop_front();
    return int(m_exitTimesMs.size()) > maxRestartsPerMinute;
}

void ClusterSupervisor::giveUp(const QString &why, bool showLog)
{
    m_state = State::GivenUp;
    printWarning(why + QStringLiteral("; it is not started again, and requests answer 503 until the local "
                                      "backend is restarted."));
    if (showLog)
        printWarning(
            QStringLiteral("The end of %1:\n%2").arg(m_cluster.layout().logFile, m_cluster.logTail()));
}

} // namespace hl::localbackend

#include "moc_cluster_supervisor.cpp"
