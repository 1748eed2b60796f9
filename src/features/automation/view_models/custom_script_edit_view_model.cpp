/*
 * Holds the cells of a Python script and runs them, keeping each cell's output, error and time of
 * run. Code cells share one PythonSession, so they build on each other's variables, while pip
 * commands go through the virtual environment manager. Every cell has a key that stays with it
 * when rows move, and a finished run finds its cell by that key. Changes are announced by signals
 * carrying row indexes, and executionReported passes each finished run to listeners. Since the
 * editor can be destroyed during a wait, coroutines that touch it afterwards check a QPointer
 * first.
 */
#include "features/automation/view_models/custom_script_edit_view_model.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/automation/services/cell_runs.h"
#include "features/automation/services/pip_command.h"
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment_manager.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QPointer>

#include <chrono>
#include <exception>
#include <optional>

namespace hl {

namespace {

// A breath between the cells of "Run All", so that the panel shows each result as it comes.
constexpr std::chrono::milliseconds pauseBetweenCells{100};

} // namespace

CustomScriptEditViewModel::CustomScriptEditViewModel(VirtualEnvironmentManager &manager,
                                                     QStringList cellCodes, PythonSessionLimits limits,
                                                     QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_session(std::make_unique<PythonSession>(manager, PythonSessionKind::Editor, limits))
{
    // There is at least one cell from the start, and removeCell keeps it so by refusing to take
    // the last one.
    if (cellCodes.isEmpty())
        cellCodes.append(QString());
    for (const QString &code : std::as_const(cellCodes))
        m_cells.append({++m_lastKey, CodeCell{code}});
    connect(m_session.get(), &PythonSession::activeChanged, this,
            &CustomScriptEditViewModel::sessionActiveChanged);
}

CustomScriptEditViewModel::CustomScriptEditViewModel(ProviderContainer &providers, QStringList cellCodes,
                                                     QObject *parent)
    : CustomScriptEditViewModel(*providers.read(virtualEnvironmentManagerProvider), std::move(cellCodes), {},
                                parent)
{
    // The container may drop its manager (a new sign-in); the editor's session still runs in it.
    m_sharedManager = providers.read(virtualEnvironmentManagerProvider);
}

// Defined here, where PythonSession is a complete type, which std::unique_ptr needs in order to
// delete it.
CustomScriptEditViewModel::~CustomScriptEditViewModel() = default;

bool CustomScriptEditViewModel::isSessionActive() const
{
    return m_session->isActive();
}

QStringList CustomScriptEditViewModel::getCurrentCells() const
{
    QStringList codes;
    for (const Entry &entry : m_cells)
        codes.append(entry.cell.code);
    return codes;
}

// Gives the cell's present row, or -1 when it was removed. The search is linear.
int CustomScriptEditViewModel::indexOfKey(quint64 key) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i].key == key)
            return i;
    }
    return -1;
}

void CustomScriptEditViewModel::clearResults(CodeCell &cell)
{
    cell.output.reset();
    cell.error.reset();
    cell.lastRun.reset();
}

// Unlike onUpdateCell this emits nothing and keeps the earlier results. An index out of range is
// ignored.
void CustomScriptEditViewModel::setCellCode(int index, const QString &code)
{
    if (index >= 0 && index < m_cells.size())
        m_cells[index].cell.code = code;
}

void CustomScriptEditViewModel::onCreateNewCell(const QString &code)
{
    m_cells.append({++m_lastKey, CodeCell{code}});
    // Emitted after the append, so a listener can already read the new row.
    Q_EMIT cellInserted(int(m_cells.size()) - 1);
}

bool CustomScriptEditViewModel::removeCell(int index)
{
    if (m_cells.size() < 2 || index < 0 || index >= m_cells.size())
        return false;
    m_cells.removeAt(index);
    Q_EMIT cellRemoved(index);
    return true;
}

void CustomScriptEditViewModel::moveCell(int from, int to)
{
    if (from < 0 || from >= m_cells.size() || to < 0 || to >= m_cells.size() || from == to)
        return;
    // The cell is taken out and put back at its new index: moving 0 to 2 in A, B, C gives B, C, A.
    // cellMoved goes out before the cellChanged signals, whose indexes count in the new order.
    m_cells.move(from, to);
    Q_EMIT cellMoved(from, to);
    for (int i = 0; i < m_cells.size(); ++i) {
        // Clears only output, error and time. A cell that is still running keeps isExecuting, and
        // its result is filled in by key when the run ends.
        clearResults(m_cells[i].cell);
        Q_EMIT cellChanged(i);
    }
    Q_EMIT messageRequested(
        Notice::success(QStringLiteral("Cell order changed. Previous execution results cleared.")));
}

void CustomScriptEditViewModel::onUpdateCell(int index, const QString &code)
{
    if (index < 0 || index >= m_cells.size())
        return;
    m_cells[index].cell.code = code;
    clearResults(m_cells[index].cell);
    Q_EMIT cellChanged(index);
}

// Picks the runner by the code itself and hands back its task. Cells and code run directly both
// pass through here, so a pip command is treated alike in both.
QCoro::Task<CellOutcome> CustomScriptEditViewModel::runCell(QString code)
{
    if (CodeCell::isPipCommand(code))
        return runPipCell(m_manager, std::move(code));
    return runCodeCell(*m_session, std::move(code));
}

QCoro::Task<void> CustomScriptEditViewModel::startSession()
{
    // Becomes null if the editor is destroyed while the session starts; the members may not be
    // touched then.
    const QPointer<CustomScriptEditViewModel> self(this);
    m_preparing = true;
    Q_EMIT preparingSessionChanged(true);
    co_await m_session->start();
    if (!self)
        co_return;
    m_preparing = false;
    Q_EMIT preparingSessionChanged(false);
}

QCoro::Task<void> CustomScriptEditViewModel::executeCell(int index)
{
    if (index < 0 || index >= m_cells.size())
        co_return;
    // Rows move while a cell runs: its result goes to the cell, wherever it is by then.
    const quint64 key = m_cells[index].key;
    // This reference is used only before the wait. Rows may be added, moved or removed during it,
    // so the cell is looked up again afterwards.
    CodeCell &starting = m_cells[index].cell;
    clearResults(starting);
    starting.isExecuting = true;
    // A copy, so that the report at the end carries the code that ran, even if the cell was edited
    // meanwhile.
    const QString code = starting.code;
    // An install takes seconds with nothing to show until pip ends: the cell says what goes on.
    if (CodeCell::isPipCommand(code)) {
        const PipCellRequest pip = readPipCell(code);
        // Shown only for a command that was not refused; the outcome of the run replaces it.
        if (pip.refusal.isEmpty())
            starting.output = QStringLiteral("Installing %1...").arg(pip.package);
    }
    Q_EMIT cellChanged(index);

    const QPointer<CustomScriptEditViewModel> self(this);
    const CellOutcome outcome = co_await runCell(code);
    // The editor may have closed meanwhile (a pip install outlives it).
    if (!self)
        co_return;
    // A cell started in row 2 and moved to row 0 gets its result in row 0. If it was removed, the
    // result is dropped and nothing is reported.
    const int at = indexOfKey(key);
    if (at < 0)
        co_return;
    CodeCell &cell = m_cells[at].cell;
    cell.output = outcome.output;
    cell.error = outcome.error;
    cell.lastRun = QDateTime::currentDateTime();
    cell.isExecuting = false;
    // A later success does not clear the last error; it stays until another one replaces it or the
    // session is restarted.
    if (cell.error)
        m_lastError = cell.error;
    Q_EMIT cellChanged(at);
    Q_EMIT executionReported(ExecutionResult{at, cell.output, cell.error, code});
}

QCoro::Task<void> CustomScriptEditViewModel::executeAllCells()
{
    const QPointer<CustomScriptEditViewModel> self(this);
    int ran = 0;
    int failed = 0;
    // The size is read again on every pass, because cells can be added or removed while one is
    // running.
    for (int i = 0; i < m_cells.size(); ++i) {
        // Blank cells are not counted: with five cells, one blank and one failing, the notice says
        // 1 of 4.
        if (m_cells[i].cell.code.trimmed().isEmpty())
            continue;
        const quint64 key = m_cells[i].key;
        co_await executeCell(i);
        if (!self)
            co_return;
        const int at = indexOfKey(key);
        ++ran;
        // The cell is found again by its key. One removed during its run counts as run but not as
        // failed.
        if (at >= 0 && m_cells[at].cell.error)
            ++failed;
        co_await QCoro::sleepFor(pauseBetweenCells);
        if (!self)
            co_return;
    }
    // A run with failures is never announced as a success.
    if (failed == 0)
        Q_EMIT messageRequested(Notice::success(QStringLiteral("All cells executed successfully!")));
    else
        Q_EMIT messageRequested(Notice::failure(
            QStringLiteral("%1 of %2 cells failed. See their errors above.").arg(failed).arg(ran)));
}

QCoro::Task<void> CustomScriptEditViewModel::restartSession()
{
    const QPointer<CustomScriptEditViewModel> self(this);
    std::optional<QString> failure;
    // The failure is kept for later instead of ending the coroutine, so the cells are cleared
    // whether or not the restart worked.
    try {
        co_await m_session->restart();
    } catch (const std::exception &) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // The old child is gone either way, and with it what the cells' results refer to.
    for (int i = 0; i < m_cells.size(); ++i) {
        clearResults(m_cells[i].cell);
        Q_EMIT cellChanged(i);
    }
    m_lastError.reset();
    if (failure)
        Q_EMIT messageRequested(
            Notice::failure(QStringLiteral("Error restarting Python session: ") + *failure));
    else
        Q_EMIT messageRequested(
            Notice::success(QStringLiteral("Python session restarted. All variables cleared.")));
}

QCoro::Task<void> CustomScriptEditViewModel::closeSession()
{
    co_await m_session->close();
}

QCoro::Task<QString> CustomScriptEditViewModel::onExecuteCode(QString code)
{
    const QPointer<CustomScriptEditViewModel> self(this);
    // Passes a copy of the code, as the report below still needs it.
    const CellOutcome outcome = co_await runCell(code);
    if (!self)
        co_return QString();
    // Index -1 marks a run that belongs to no cell. The report goes out before the text is
    // returned, so listeners hear of the run before the caller does.
    Q_EMIT executionReported(ExecutionResult{-1, outcome.output, outcome.error, code});
    if (outcome.error) {
        m_lastError = outcome.error;
        co_return QStringLiteral("Error: ") + *outcome.error;
    }
    // A run without output still yields a text, so the caller has something to show.
    co_return outcome.output.value_or(QStringLiteral("Executed successfully"));
}

} // namespace hl

#include "moc_custom_script_edit_view_model.cpp"
