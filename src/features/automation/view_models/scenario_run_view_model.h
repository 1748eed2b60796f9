#pragma once

#include "base/error/notice.h"
#include "features/automation/view_models/hidden_code_question.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
class PythonSession;
class PythonVariablesController;
struct ScriptNode;

// One entry of a run's results: a cell ("<name> - Cell <k>") or a script's summary
// ("<name> - Summary").
struct ScriptResult
{
    QString scriptName;
    QString output;
    QString error;

    friend bool operator==(const ScriptResult &, const ScriptResult &) = default;
};

// Runs the scripts of a scenario, in the order given, cell by cell in the page's one Python session,
// so that later scripts see what earlier ones set; keeps the results and refreshes the variables
// overlay afterwards. The results say what really happened: a cell that raised makes its script's
// summary a failure. When the session itself ends mid-run (its child killed, a cell past its time
// limit), the later cells would run without the variables they build on, so the run stops there and
// says so; the next run starts a fresh session. Code hidden from the user runs only once the user has
// agreed to it.
class ScenarioRunViewModel : public QObject
{
    Q_OBJECT
public:
    // Asks the user the question; resumes with whether they agreed.
    using HiddenCodeAsk = std::function<QCoro::Task<bool>(HiddenCodeQuestion)>;

    // `session` is the page's global session; `variables` drives its overlay.
    ScenarioRunViewModel(ProviderContainer &providers, PythonSession &session,
                         PythonVariablesController &variables, QObject *parent = nullptr);

    const QList<ScriptResult> &scriptResults() const { return m_scriptResults; }
    // Whether a run has produced a summary since the results were last cleared.
    bool showResults() const { return m_showResults; }
    bool isRunning() const { return m_isRunning; }

    // Without an ask, code hidden from the user is never run.
    void setHiddenCodeAsk(HiddenCodeAsk ask) { m_ask = std::move(ask); }

    QCoro::Task<bool> isPythonInstalled();
    // Runs the scripts of `ordered` (already in the order of their connections; nodes that are not
    // custom scripts are skipped). Ignored while a run is in progress.
    QCoro::Task<void> executeScripts(QList<std::shared_ptr<ScriptNode>> ordered);
    // The results dialog was closed with its close button, or the scenario was cleared.
    void clearResults();

Q_SIGNALS:
    void scriptResultsChanged();
    void runningChanged(bool running);
    // The cell about to run: the text, the fraction done and the status line of the progress dialog.
    void progressShown(const QString &message, double fraction, const QString &status);
    void progressClosed();
    // A notice for the message bar.
    void messageRequested(const hl::Notice &notice);

private:
    struct ScriptRun
    {
        QList<ScriptResult> cells;
        int failedCells = 0;
        // Why the session ended during the script, when it did.
        std::optional<QString> sessionFailure;
    };

    QCoro::Task<void> runScripts(QList<std::shared_ptr<ScriptNode>> ordered);
    // False when the user declined to run hidden code (nothing has run then).
    QCoro::Task<bool> confirmHiddenCode(QList<std::shared_ptr<ScriptNode>> nodes);
    QCoro::Task<ScriptRun> _executeCustomScript(std::shared_ptr<ScriptNode> node);
    void appendResult(ScriptResult result);
    void setRunning(bool running);

    ProviderContainer &m_providers;
    PythonSession &m_session;
    PythonVariablesController &m_variables;
    HiddenCodeAsk m_ask;
    QList<ScriptResult> m_scriptResults;
    bool m_showResults = false;
    bool m_isRunning = false;
};

} // namespace hl
