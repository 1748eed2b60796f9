/*
 * Joins a scenario's run, its views, the variables overlay and the template dialogs to one page.
 * The variables controller serves both the run and the overlay, and the run view shows what the
 * run's view model reports. The page gets callbacks from actions(), each of which starts a
 * coroutine through spawn with the texts for a failure.
 */
#include "features/automation/views/scenario_page_tools.h"

#include "features/automation/view_models/new_scenario_view_model.h"
#include "features/automation/view_models/python_variables_controller.h"
#include "features/automation/view_models/scenario_run_view_model.h"
#include "features/automation/view_models/template_browser_view_model.h"
#include "features/automation/views/package_install_progress.h"
#include "features/automation/views/python_variables_overlay.h"
#include "features/automation/views/scenario_run_view.h"
#include "features/automation/views/template_browser_dialog.h"
#include "features/automation/views/template_save_dialog.h"
#include "ui/await_dialog.h"
#include "ui/spawn_shown.h"

#include <QWidget>

namespace hl {

namespace {

// Where the overlay sits on the canvas.
constexpr QPoint overlayOrigin{16, 16};

} // namespace

// Each member is built from ones declared before it: the run takes the controller, the run view
// takes the run, and the overlay takes the controller. Changing the order of the members in the
// class would hand out objects not yet made. The providers and the scenario are kept by reference
// and must outlive this object.
ScenarioPageTools::ScenarioPageTools(ProviderContainer &providers, NewScenarioViewModel &scenario,
                                     QWidget *page, QWidget *body)
    : QObject(nullptr)
    , m_providers(providers)
    , m_scenario(scenario)
    , m_page(page)
    , m_variables(std::make_unique<PythonVariablesController>(scenario.globalSession()))
    , m_run(std::make_unique<ScenarioRunViewModel>(providers, scenario.globalSession(), *m_variables))
    , m_runView(std::make_unique<ScenarioRunView>(*m_run, page))
    , m_overlay(new PythonVariablesOverlay(*m_variables, body))
{
    // Owned here, not by the page: it goes before the session it reads.
    m_runView->setParent(nullptr);
    m_overlay->move(overlayOrigin);
    // Puts the overlay above the children that the body already has.
    m_overlay->raise();
    connect(m_run.get(), &ScenarioRunViewModel::scriptResultsChanged, this,
            [this] { Q_EMIT resultsAvailableChanged(m_run->showResults()); });
    connect(&scenario, &NewScenarioViewModel::scenarioCleared, m_run.get(),
            &ScenarioRunViewModel::clearResults);
}

ScenarioPageTools::~ScenarioPageTools()
{
    // The views go first, since their destructors still reach into the run and the controller. The
    // body may already have deleted the overlay; its pointer is then null, and deleting null does
    // nothing.
    m_runView.reset();
    delete m_overlay.data();
    m_run.reset();
    m_variables.reset();
}

// The callbacks capture this object, so they must not be called after it is gone. The nodes to run
// are fetched at each call, so a run takes the scenario as it is then.
ScenarioPageActions ScenarioPageTools::actions()
{
    return {
        .run =
            [this] {
                spawn(m_page, m_run->executeScripts(m_scenario.orderedNodes()),
                      QStringLiteral("Error running the scenario: "),
                      QStringLiteral("시나리오를 실행하지 못했습니다. 잠시 후 다시 시도해 주세요."));
            },
        .showResults =
            [this] {
                spawn(m_page, m_runView->_showScriptResults(), QStringLiteral("Error showing results: "),
                      QStringLiteral("실행 결과를 보여 주지 못했습니다. 다시 시도해 주세요."));
            },
        .loadTemplate =
            [this] {
                spawn(m_page, _loadTemplate(), QStringLiteral("Error loading a template: "),
                      QStringLiteral("템플릿을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
            },
        .saveTemplate =
            [this] {
                spawn(m_page, _saveTemplate(), QStringLiteral("Error saving a template: "),
                      QStringLiteral("템플릿을 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
            }};
}

QCoro::Task<void> ScenarioPageTools::_loadTemplate()
{
    // The page (and the dialog with it) may go while the dialog is open.
    QPointer<ScenarioPageTools> self(this);
    QPointer<TemplateBrowserDialog> dialog = new TemplateBrowserDialog(m_providers, m_page);
    co_await awaitDialog(dialog);
    if (!self || !dialog)
        co_return;
    const std::optional<TemplateLoadResult> loaded = dialog->loadResult();
    // The result has been taken out by now, so the dialog may go. If it is empty, the scenario
    // stays as it was.
    dialog->deleteLater();
    if (loaded)
        m_scenario.loadTemplateNodes(loaded->nodes, loaded->templateModel.shareLevel);
}

QCoro::Task<void> ScenarioPageTools::_saveTemplate()
{
    // After the wait only this local pointer is used and no member, so this object needs no guard
    // of its own.
    QPointer<TemplateSaveDialog> dialog =
        new TemplateSaveDialog(m_providers, m_scenario.nodesForTemplate(), m_page);
    co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

} // namespace hl

#include "moc_scenario_page_tools.cpp"
