#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace hl {
class NewScenarioScreen;
class NewScenarioViewModel;
class ProviderContainer;
class ScriptTreeView;
class VirtualEnvironmentManager;
struct ScriptNode;
} // namespace hl

namespace hl::test {

// The scenario page over a container whose environment manager works in a folder of its own (holding a
// copy of the shared environment), and the steps a user takes on its canvas.
struct ScenarioPageDriver
{
    QTemporaryDir folder;
    std::shared_ptr<VirtualEnvironmentManager> manager;
    std::unique_ptr<NewScenarioScreen> screen;

    explicit ScenarioPageDriver(ProviderContainer &providers);
    // Leaving the page removes the environment in the background; the folder goes only after that.
    ~ScenarioPageDriver();

    NewScenarioViewModel &viewModel() const;
    ScriptTreeView *canvas() const;

    QPoint onCanvas(QPointF canvasPoint) const;
    QPoint centreOf(const std::shared_ptr<ScriptNode> &node) const;
    void click(QPoint at) const;
    // Clicks a node (or the add button) and picks an entry of the menu that opens.
    bool choose(QPoint at, const QString &entry) const;
    // Writes a script in the editor panel and saves it.
    bool writeScript(const QString &name, const QString &code) const;
};

} // namespace hl::test
