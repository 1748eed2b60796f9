#pragma once

#include "features/automation/views/python_variables_overlay.h"
#include "features/automation/views/scenario_page_actions.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace hl {

class NewScenarioViewModel;
class ProviderContainer;
class PythonVariablesController;
class ScenarioRunView;
class ScenarioRunViewModel;

// What the scenario page does with the scenario it built: runs it in the page's global session (with
// the progress box, the results dialog and the variables overlay on `body`), and loads it from or saves
// it as a template. Goes before the page's view model, whose session the run uses.
class ScenarioPageTools : public QObject
{
    Q_OBJECT
public:
    ScenarioPageTools(ProviderContainer &providers, NewScenarioViewModel &scenario, QWidget *page,
                      QWidget *body);
    ~ScenarioPageTools() override;

    // The page's app bar actions, all given.
    ScenarioPageActions actions();
    PythonVariablesOverlay *overlay() const { return m_overlay; }
    ScenarioRunViewModel &run() const { return *m_run; }

Q_SIGNALS:
    // Whether the "Results" action has results to show.
    void resultsAvailableChanged(bool available);

private:
    QCoro::Task<void> _loadTemplate();
    QCoro::Task<void> _saveTemplate();

    ProviderContainer &m_providers;
    NewScenarioViewModel &m_scenario;
    QPointer<QWidget> m_page;
    std::unique_ptr<PythonVariablesController> m_variables;
    std::unique_ptr<ScenarioRunViewModel> m_run;
    std::unique_ptr<ScenarioRunView> m_runView;
    QPointer<PythonVariablesOverlay> m_overlay;
};

} // namespace hl
