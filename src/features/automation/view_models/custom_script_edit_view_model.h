#pragma once

#include "base/error/notice.h"
#include "features/automation/models/code_cell.h"
#include "features/automation/models/python_session_limits.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
class PythonSession;
class VirtualEnvironmentManager;
struct CellOutcome;

// One report of a run: the cell's 0-based index (-1 for code that belongs to no cell) and its outcome.
struct ExecutionResult
{
    int cellIndex = -1;
    std::optional<QString> output;
    std::optional<QString> error;
    QString code;
};

// The cells of the script editor and the editor's own Python session. Cells run in the session in
// the order they were started; pip cells install into the shared environment. Every change of a
// cell is reported by its row.
class CustomScriptEditViewModel : public QObject
{
    Q_OBJECT
public:
    // One cell per code, or one empty cell when there is none.
    CustomScriptEditViewModel(VirtualEnvironmentManager &manager, QStringList cellCodes,
                              PythonSessionLimits limits = {}, QObject *parent = nullptr);
    // The same over the shared environment of `providers`, which it keeps while it lives.
    CustomScriptEditViewModel(ProviderContainer &providers, QStringList cellCodes, QObject *parent = nullptr);
    ~CustomScriptEditViewModel() override;

    int cellCount() const { return int(m_cells.size()); }
    const CodeCell &cell(int index) const { return m_cells.at(index).cell; }
    // The code of every cell in order, blank ones included.
    QStringList getCurrentCells() const;
    bool isSessionActive() const;
    // The first start makes the shared environment, which takes seconds: meanwhile the session is
    // being prepared, not missing.
    bool isPreparingSession() const { return m_preparing; }
    std::optional<QString> lastError() const { return m_lastError; }

    // Writes an edit into the cell; nothing is redrawn for it.
    void setCellCode(int index, const QString &code);
    void onCreateNewCell(const QString &code = {});
    // Only while more than one cell is left.
    bool removeCell(int index);
    // Moves a cell to its new position and clears every cell's results, which may have depended on
    // the old order.
    void moveCell(int from, int to);
    // Sets a cell's code and clears its results; nothing for an index outside the list.
    void onUpdateCell(int index, const QString &code);

    QCoro::Task<void> startSession();
    QCoro::Task<void> executeCell(int index);
    // Runs every non-blank cell in order, one at a time.
    QCoro::Task<void> executeAllCells();
    // A new child: every variable and every cell's result is gone.
    QCoro::Task<void> restartSession();
    QCoro::Task<void> closeSession();
    // Runs code that belongs to no cell; gives its output, "Executed successfully", or "Error: ...".
    QCoro::Task<QString> onExecuteCode(QString code);

Q_SIGNALS:
    void cellInserted(int index);
    void cellRemoved(int index);
    void cellMoved(int from, int to);
    void cellChanged(int index);
    void sessionActiveChanged(bool active);
    void preparingSessionChanged(bool preparing);
    void executionReported(const hl::ExecutionResult &result);
    // A notice for the message bar.
    void messageRequested(const hl::Notice &notice);

private:
    struct Entry
    {
        quint64 key;
        CodeCell cell;
    };

    // A pip cell installs into the shared environment; any other runs in the session.
    QCoro::Task<CellOutcome> runCell(QString code);
    int indexOfKey(quint64 key) const;
    void clearResults(CodeCell &cell);

    VirtualEnvironmentManager &m_manager;
    std::shared_ptr<VirtualEnvironmentManager> m_sharedManager;
    std::unique_ptr<PythonSession> m_session;
    QList<Entry> m_cells;
    quint64 m_lastKey = 0;
    std::optional<QString> m_lastError;
    bool m_preparing = false;
};

} // namespace hl
