/*
 * Drives a run as nested coroutines. executeScripts() holds the running flag and turns an
 * exception into a notice; runScripts() checks for Python, obtains consent, clears the old results
 * and takes the scripts one by one; _executeCustomScript() feeds the cells to the shared session
 * and returns a ScriptRun, from which runScripts() names the results and writes the summary. An
 * error reported in a cell's result lets the run go on, whereas an exception from executing a cell
 * ends it. The view model may be destroyed during an await, so these coroutines hold a QPointer to
 * it and check it before using members again.
 */
#include "features/automation/view_models/scenario_run_view_model.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/python_variables_controller.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace hl {

namespace {

using namespace std::chrono_literals;

// A pause after each cell and before the overlay's refresh, so the page stays usable during a run.
constexpr auto cellPause = 100ms;

const QString runFailurePrefix = QStringLiteral("스크립트 실행 중 오류가 발생했습니다: ");

QString activeText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// `cells` includes blank cells that were skipped, since they get an entry too: five cells, one
// blank and two failed, give "Executed 5 cells: 2 failed".
QString summaryOutput(qsizetype cells, int failed)
{
    if (failed == 0)
        return QStringLiteral("Executed %1 cells successfully").arg(cells);
    return QStringLiteral("Executed %1 cells: %2 failed").arg(cells).arg(failed);
}

} // namespace

ScenarioRunViewModel::ScenarioRunViewModel(ProviderContainer &providers, PythonSession &session,
                                           PythonVariablesController &variables, QObject *parent)
    : QObject(parent), m_providers(providers), m_session(session), m_variables(variables)
{
}

QCoro::Task<bool> ScenarioRunViewModel::isPythonInstalled()
{
    // The local shared_ptr keeps the manager alive in the coroutine frame while the check is
    // awaited.
    const std::shared_ptr<VirtualEnvironmentManager> manager =
        m_providers.read(virtualEnvironmentManagerProvider);
    co_return co_await manager->isPythonInstalled();
}

QCoro::Task<void> ScenarioRunViewModel::executeScripts(QList<std::shared_ptr<ScriptNode>> ordered)
{
    // Nothing suspends between this test and setRunning(true), so two calls in quick succession
    // cannot both get through.
    if (m_isRunning)
        co_return;
    const QPointer<ScenarioRunViewModel> self(this);
    setRunning(true);
    try {
        co_await runScripts(std::move(ordered));
    } catch (...) {
        // The detail is for the log; the bar says what did not happen.
        printWarning(QStringLiteral("Error running scripts: ") + errorText(std::current_exception()));
        if (self)
            Q_EMIT messageRequested(Notice::failure(
                runFailurePrefix + QStringLiteral("실행을 마치지 못했습니다. 다시 실행해 주세요.")));
    }
    // Reached after early returns and exceptions as well. An exception from session.start() skips
    // the progressClosed() in _executeCustomScript(), so the dialog is closed here too, before the
    // flag allows another run.
    if (self) {
        Q_EMIT progressClosed();
        setRunning(false);
    }
}

QCoro::Task<void> ScenarioRunViewModel::runScripts(QList<std::shared_ptr<ScriptNode>> ordered)
{
    const QPointer<ScenarioRunViewModel> self(this);
    const bool installed = co_await isPythonInstalled();
    if (!self)
        co_return;
    if (!installed) {
        Q_EMIT messageRequested(Notice::failure(QStringLiteral("Python is not installed...")));
        co_return;
    }
    QList<std::shared_ptr<ScriptNode>> scripts;
    for (const std::shared_ptr<ScriptNode> &node : std::as_const(ordered)) {
        if (node && node->isCustomScript)
            scripts.append(node);
    }
    if (ordered.isEmpty()) {
        Q_EMIT messageRequested(Notice::failure(QStringLiteral("실행할 스크립트를 선택해주세요.")));
        co_return;
    }
    // Consent for all scripts is settled before the first cell runs and before the old results are
    // cleared, so a refusal leaves neither a half-finished run nor an emptied results list.
    const bool confirmed = co_await confirmHiddenCode(scripts);
    if (!self || !confirmed)
        co_return;
    clearResults();

    int failedScripts = 0;
    for (const std::shared_ptr<ScriptNode> &node : std::as_const(scripts)) {
        const ScriptRun run = co_await _executeCustomScript(node);
        if (!self)
            co_return;
        for (qsizetype i = 0; i < run.cells.size(); ++i) {
            ScriptResult cell = run.cells.at(i);
            // Blank cells have entries as well, so the number matches the cell's position in the
            // script: the entry at i = 1 of "Load" becomes "Load - Cell 2".
            cell.scriptName = node->name + QStringLiteral(" - Cell ") + QString::number(i + 1);
            appendResult(std::move(cell));
        }
        ScriptResult summary{node->name + QStringLiteral(" - Summary"), {}, {}};
        // The cell that threw is the last entry in run.cells. If cell 2 of 5 throws, size() is 2
        // and the text reads "Stopped after cell 2 of 5".
        if (run.sessionFailure) {
            summary.output = QStringLiteral("Stopped after cell %1 of %2: the Python session ended")
                                 .arg(run.cells.size())
                                 .arg(node->customScriptCells.size());
            summary.error = *run.sessionFailure;
        } else {
            summary.output = summaryOutput(run.cells.size(), run.failedCells);
            if (run.failedCells > 0)
                summary.error = QStringLiteral("Some cells had errors - check individual cell results above");
        }
        // A single test for both conditions counts a script once, although a session failure also
        // raises failedCells.
        if (run.failedCells > 0 || run.sessionFailure)
            ++failedScripts;
        appendResult(std::move(summary));
        m_showResults = true;
        // appendResult() has already signalled, but for the first summary that was before
        // m_showResults became true; listeners need this second signal to see the flag.
        Q_EMIT scriptResultsChanged();
        if (run.sessionFailure) {
            Q_EMIT messageRequested(Notice::failure(runFailurePrefix + *run.sessionFailure));
            // Returning here skips the remaining scripts, the variables refresh and the closing
            // notice, so the failure notice above is the last one of the run.
            co_return;
        }
    }

    printLine(QStringLiteral("🚀 Execute completed: Python session active: ") +
              activeText(m_session.isActive()));
    // The controller is the timer's context object, so the callback is dropped if the controller
    // is destroyed during the pause. The lambda captures the controller rather than this view
    // model, which may be gone by then.
    PythonVariablesController *variables = &m_variables;
    QTimer::singleShot(cellPause, variables, [variables] {
        spawn(variables->refreshVariables(), QStringLiteral("Error refreshing variables: "));
    });
    if (failedScripts == 0)
        Q_EMIT messageRequested(
            Notice::success(QStringLiteral("모든 스크립트가 성공적으로 실행되었습니다.")));
    else
        Q_EMIT messageRequested(
            Notice::failure(runFailurePrefix + QStringLiteral("%1 of %2 scripts had errors - see Results")
                                                   .arg(failedScripts)
                                                   .arg(scripts.size())));
}

QCoro::Task<bool> ScenarioRunViewModel::confirmHiddenCode(QList<std::shared_ptr<ScriptNode>> nodes)
{
    const QPointer<ScenarioRunViewModel> self(this);
    ProviderContainer &providers = m_providers;
    // Nothing to ask about saves waiting for the sign-in: no node runs code that anybody could hide.
    const auto mayAsk = [](const std::shared_ptr<ScriptNode> &node) {
        return !node->customScriptCells.isEmpty() && !node->hiddenCodeAccepted;
    };
    if (std::none_of(nodes.begin(), nodes.end(), mayAsk))
        co_return true;
    // Right after start-up the session may still be on its way.
    const std::optional<backend::User> user = co_await providers.future(authStateProvider);
    if (!self)
        co_return false;
    const std::optional<QString> userId = user ? std::optional<QString>(user->id()) : std::nullopt;
    // Questions come one at a time, and the first refusal ends the loop, so later authors are
    // neither looked up nor asked about.
    for (const std::shared_ptr<ScriptNode> &node : std::as_const(nodes)) {
        if (!node->awaitsConsentFrom(userId))
            continue;
        const QString author = co_await HiddenCodeQuestion::authorOf(providers, node->userId);
        if (!self)
            co_return false;
        bool agreed = false;
        if (m_ask) {
            // The copy keeps the callable alive in this frame while its question is open, even if
            // setHiddenCodeAsk() replaces m_ask meanwhile. With no callable set, agreed stays
            // false and the run is refused.
            const HiddenCodeAsk ask = m_ask;
            agreed = co_await ask(
                HiddenCodeQuestion::about(node->name, author, HiddenCodeQuestion::Step::Running));
        }
        if (!self)
            co_return false;
        if (!agreed) {
            Q_EMIT messageRequested(Notice::failure(
                QStringLiteral("The run was stopped: \"%1\" keeps its code hidden and was not "
                               "allowed to run. Nothing was run.")
                    .arg(node->name)));
            co_return false;
        }
        // The consent is stored on the shared node, not in this run. If the user agrees to the
        // first script and declines the second, the first keeps its flag.
        node->hiddenCodeAccepted = true;
    }
    co_return true;
}

QCoro::Task<ScenarioRunViewModel::ScriptRun>
ScenarioRunViewModel::_executeCustomScript(std::shared_ptr<ScriptNode> node)
{
    const QPointer<ScenarioRunViewModel> self(this);
    PythonSession &session = m_session;
    co_await session.start();
    if (!self)
        co_return {};
    printLine(QStringLiteral("🐍 Custom script - Python session started: ") + activeText(session.isActive()));
    ScriptRun run;
    // The run works on its own copy of the cells, so a change to the node during an await cannot
    // shift the indexes or invalidate the reference to the current code.
    const QStringList codes = node->customScriptCells;
    const qsizetype count = codes.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString &code = codes.at(i);
        const qsizetype k = i + 1;
        // A blank cell never reaches the session and shows no progress, but its placeholder entry
        // keeps later cell numbers right.
        if (code.trimmed().isEmpty()) {
            run.cells.append({{}, QStringLiteral("(빈 셀 - 건너뜀)"), {}});
            continue;
        }
        // The fraction counts the cell about to start: with four cells, the second reports 0.5 and
        // the last reports 1.0 before it has run.
        Q_EMIT progressShown(QStringLiteral("Executing Cell %1/%2...").arg(k).arg(count), double(k) / count,
                             QStringLiteral("Executing..."));
        printLine(QStringLiteral("Executing Cell %1: %2...").arg(k).arg(code.left(50)));
        try {
            const PythonResult result = co_await session.execute(code);
            if (!self)
                co_return {};
            printLine(QStringLiteral("Cell %1 Output: %2")
                          .arg(k)
                          .arg(result.output.isEmpty() ? QStringLiteral("(no output)") : result.output));
            // Error text in the result means the session is still answering, so the cell is
            // counted as failed and the loop goes on to the next one.
            const bool failed = !result.error.isEmpty();
            if (failed)
                printWarning(QStringLiteral("Cell %1 Error: %2").arg(k).arg(result.error));
            else
                printLine(QStringLiteral("Cell %1 Error: (no error)").arg(k));
            // "No output" would read as a clean finish; a cell that raised did not finish.
            run.cells.append({{},
                              result.output.isEmpty() && !failed ? QStringLiteral("(실행 완료 - 출력 없음)")
                                                                 : result.output,
                              result.error});
            if (failed)
                ++run.failedCells;
        } catch (...) {
            if (!self)
                co_return {};
            const QString failure =
                QStringLiteral("Error executing Cell %1: %2").arg(k).arg(errorText(std::current_exception()));
            printWarning(failure);
            run.cells.append({{}, {}, failure});
            ++run.failedCells;
            // Setting this is what makes runScripts() stop the whole run. The break still passes
            // through progressClosed() and returns the cells collected so far.
            run.sessionFailure = failure;
            break;
        }
        co_await QCoro::sleepFor(cellPause);
        if (!self)
            co_return {};
    }
    Q_EMIT progressClosed();
    co_return run;
}

void ScenarioRunViewModel::appendResult(ScriptResult result)
{
    m_scriptResults.append(std::move(result));
    Q_EMIT scriptResultsChanged();
}

void ScenarioRunViewModel::clearResults()
{
    // With nothing to clear no signal is sent, so repeated calls cause no needless updates.
    if (m_scriptResults.isEmpty() && !m_showResults)
        return;
    m_scriptResults.clear();
    m_showResults = false;
    Q_EMIT scriptResultsChanged();
}

void ScenarioRunViewModel::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT runningChanged(running);
}

} // namespace hl

#include "moc_scenario_run_view_model.cpp"
