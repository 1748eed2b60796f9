/*
 * Opens the scenario page over the caller's container and plays a user's mouse and typing on it.
 * The constructor gives the container an environment manager bound to the driver's temporary
 * folder and then builds the page. A test goes on with choose, which clicks a node and presses a
 * menu entry, and writeScript, which fills the editor panel; both return false on a timeout, so
 * their results have to be checked.
 */
#include "scenario_page_driver.h"

#include "base/state/provider_container.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "features/automation/view_models/new_scenario_view_model.h"
#include "features/automation/views/custom_script_edit_panel.h"
#include "features/automation/views/new_scenario_screen.h"
#include "features/automation/views/script_node_menu.h"
#include "features/automation/views/script_tree_view.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace hl::test {

ScenarioPageDriver::ScenarioPageDriver(ProviderContainer &providers)
    : manager(std::make_shared<VirtualEnvironmentManager>(folder.path()))
{
    // The page prepares its environment when it opens and removes it when it goes: each page gets a
    // copy of the shared one to find (should copying fail, the page makes its own, only slower).
    copySharedEnvironmentInto(folder.path());
    // Has to come before the page is built, so that the page finds this manager in the container.
    providers.overrideWith(virtualEnvironmentManagerProvider, [this](Ref &) { return manager; });
    screen = std::make_unique<NewScenarioScreen>(providers);
    screen->resize(1400, 900);
    screen->show();
}

ScenarioPageDriver::~ScenarioPageDriver()
{
    // Harmless when a test has already reset the page; the wait below then still covers the
    // cleanup.
    screen.reset();
    waitFor(manager->cleanup(), environmentWaitMs);
}

NewScenarioViewModel &ScenarioPageDriver::viewModel() const
{
    return screen->viewModel();
}

ScriptTreeView *ScenarioPageDriver::canvas() const
{
    return screen->treeView();
}

QPoint ScenarioPageDriver::onCanvas(QPointF canvasPoint) const
{
    return canvas()->mapFromCanvas(canvasPoint).toPoint();
}

QPoint ScenarioPageDriver::centreOf(const std::shared_ptr<ScriptNode> &node) const
{
    // A node's position plus (50, 40): one at (1900, 1300) is clicked at canvas point (1950,
    // 1340). An id without a position counts as (0, 0).
    return onCanvas(viewModel().nodePositions().value(node->id) + QPointF(50, 40));
}

void ScenarioPageDriver::click(QPoint at) const
{
    QTest::mouseMove(canvas(), at);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at);
}

bool ScenarioPageDriver::choose(QPoint at, const QString &entry) const
{
    click(at);
    ScriptNodeMenu *menu = nullptr;
    if (!waitUntil([&] {
            menu = screen->findChild<ScriptNodeMenu *>();
            return menu && menu->isVisible();
        }))
        return false;
    auto *button = menu->findChild<QPushButton *>(entry);
    if (!button)
        return false;
    button->click();
    return true;
}

bool ScenarioPageDriver::writeScript(const QString &name, const QString &code) const
{
    CustomScriptEditPanel *panel = nullptr;
    // The assignment inside the condition keeps the found panel for the lines below.
    if (!waitUntil([&] { return (panel = screen->findChild<CustomScriptEditPanel *>()); }))
        return false;
    panel->findChild<QLineEdit *>(QStringLiteral("scriptName"))->setText(name);
    panel->viewModel().setCellCode(0, code);
    panel->findChild<QPushButton *>(QStringLiteral("Save"))->click();
    return waitUntil([&] { return !screen->findChild<CustomScriptEditPanel *>(); });
}

} // namespace hl::test
