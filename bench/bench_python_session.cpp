// The automation's Python sessions once the shared environment exists: how long a new session takes
// to be ready next to a bare interpreter start, and 1,000 one-line requests through one session next
// to the same code run in one exec loop inside Python (the floor the line protocol adds to).
#include "event_loop_wait.h"
#include "features/automation/services/process_run.h"
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment.h"
#include "features/automation/services/virtual_environment_manager.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int requestCount = 1000;
constexpr int environmentLimitMs = 600000;

struct Prepared
{
    QTemporaryDir folder;
    hl::VirtualEnvironmentManager manager{folder.path()};
    std::shared_ptr<hl::VirtualEnvironment> environment;
};

// The environment is made once, outside every measurement; the sessions' own console lines are
// silenced so that the figures are the protocol's, not the terminal's.
Prepared &prepared()
{
    static Prepared shared = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("hl.automation.info=false"));
        return Prepared{};
    }();
    if (!shared.environment)
        shared.environment =
            hl::bench::finishInEventLoop(shared.manager.getVirtualEnvironment(), environmentLimitMs);
    return shared;
}

double secondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void runPass(benchmark::State &state, const QString &python)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const hl::ProcessRun run = hl::bench::finishInEventLoop(
            hl::runToCompletion(python, {QStringLiteral("-c"), QStringLiteral("pass")},
                                QProcessEnvironment::systemEnvironment()),
            60000);
        state.SetIterationTime(secondsOf(timer));
        if (!run.succeeded())
            state.SkipWithError("python -c pass failed");
    }
}

void BM_BarePython3OnPath(benchmark::State &state)
{
    prepared();
    runPass(state, QStandardPaths::findExecutable(QStringLiteral("python3")));
}

void BM_BareEnvironmentInterpreter(benchmark::State &state)
{
    runPass(state, prepared().environment->getPythonExecutablePath());
}

void BM_SessionReady(benchmark::State &state)
{
    auto &shared = prepared();
    for (auto _ : state) {
        hl::PythonSession session(shared.manager, hl::PythonSessionKind::Editor);
        QElapsedTimer timer;
        timer.start();
        hl::bench::finishInEventLoop(session.start(), 60000);
        state.SetIterationTime(secondsOf(timer));
        if (!session.isActive())
            state.SkipWithError("the session did not start");
        hl::bench::finishInEventLoop(session.close(), 60000);
    }
}

void BM_ThousandRequestsThroughOneSession(benchmark::State &state)
{
    auto &shared = prepared();
    hl::PythonSession session(shared.manager, hl::PythonSessionKind::Editor);
    hl::bench::finishInEventLoop(session.start(), 60000);
    hl::bench::finishInEventLoop(session.execute(QStringLiteral("x = 0")), 60000);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < requestCount; ++i)
            hl::bench::finishInEventLoop(session.execute(QStringLiteral("x += 1")), 60000);
        state.SetIterationTime(secondsOf(timer));
    }
    hl::bench::finishInEventLoop(session.close(), 60000);
}

// The same thousand requests as one loop inside one interpreter, timed by Python itself.
void BM_ThousandExecsInOnePythonLoop(benchmark::State &state)
{
    const QString script =
        QStringLiteral("import time\ng = {'__name__': '__main__', 'x': 0}\nstart = time.perf_counter()\n"
                       "for _ in range(%1):\n    exec('x += 1', g)\nprint(time.perf_counter() - start)\n")
            .arg(requestCount);
    const QString python = prepared().environment->getPythonExecutablePath();
    for (auto _ : state) {
        const hl::ProcessRun run =
            hl::bench::finishInEventLoop(hl::runToCompletion(python, {QStringLiteral("-c"), script},
                                                             QProcessEnvironment::systemEnvironment()),
                                         60000);
        state.SetIterationTime(QString::fromUtf8(run.standardOutput).trimmed().toDouble());
    }
}

} // namespace

BENCHMARK(BM_BarePython3OnPath)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareEnvironmentInterpreter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SessionReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ThousandRequestsThroughOneSession)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ThousandExecsInOnePythonLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
