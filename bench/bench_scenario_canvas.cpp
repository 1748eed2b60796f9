// The scenario canvas with 500 nodes and 1,000 edges: one step of panning until the canvas is painted
// again (goal 16 ms), with the whole scenario in view (zoomed out) and at the first view's zoom.
#include "base/state/provider_container.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/new_scenario_view_model.h"
#include "features/automation/views/script_tree_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kNodes = 500;
constexpr int kColumns = 25;
constexpr qreal kSpacing = 180;

// 500 nodes on a grid, wired forwards only (no cycle) by 1,000 edges.
hl::ScriptNodes manyNodes()
{
    hl::ScriptNodes nodes;
    for (int i = 0; i < kNodes; ++i) {
        auto node = std::make_shared<hl::ScriptNode>(QStringLiteral("n%1").arg(i),
                                                     QStringLiteral("Step %1 of the report").arg(i));
        node->isCustomScript = i % 3 != 0;
        node->position = QPointF(200 + (i % kColumns) * kSpacing, 200 + (i / kColumns) * kSpacing);
        nodes.append(node);
    }
    // Along each row, down each column, then skipping one until there are 1,000.
    int edges = 0;
    for (const int step : {1, kColumns, 2}) {
        for (int i = 0; i + step < kNodes && edges < 2 * kNodes; ++i) {
            nodes[i]->addConnection(nodes[i + step]->id);
            nodes[i + step]->addPreviousConnection(nodes[i]->id);
            ++edges;
        }
    }
    return nodes;
}

struct World
{
    World()
    {
        const QString base = folder.path();
        providers.overrideWith(hl::virtualEnvironmentManagerProvider, [base](hl::Ref &) {
            return std::make_shared<hl::VirtualEnvironmentManager>(base);
        });
        viewModel = std::make_unique<hl::NewScenarioViewModel>(providers);
        view = std::make_unique<hl::ScriptTreeView>(*viewModel);
        view->resize(1400, 900);
        view->setAreaSize(QSizeF(4200, 2700));
        viewModel->loadTemplateNodes(manyNodes());
        view->show();
        QApplication::processEvents();
    }

    int edgeCount() const
    {
        int edges = 0;
        for (const auto &node : viewModel->rootNode().children)
            edges += int(node->connections.size());
        return edges;
    }

    void panSteps(benchmark::State &state)
    {
        if (viewModel->rootNode().children.size() != kNodes || edgeCount() != 2 * kNodes) {
            state.SkipWithError("the scenario is not the size measured");
            return;
        }
        int step = 0;
        for (auto _ : state) {
            // Back and forth, so the view stays over the scenario.
            const QPointF by((step++ / 20) % 2 == 0 ? 12 : -12, 0);
            QElapsedTimer timer;
            timer.start();
            view->setTransform(view->scale(), view->offset() + by);
            view->repaint();
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        }
    }

    QTemporaryDir folder;
    hl::ProviderContainer providers;
    std::unique_ptr<hl::NewScenarioViewModel> viewModel;
    std::unique_ptr<hl::ScriptTreeView> view;
};

void BM_PanWholeScenarioInView(benchmark::State &state)
{
    World world;
    // Zoomed out until every node is on screen.
    world.view->setTransform(0.28, QPointF(0, 0));
    world.panSteps(state);
}
BENCHMARK(BM_PanWholeScenarioInView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_PanFirstView(benchmark::State &state)
{
    World world;
    world.view->centerContent(QSizeF(1400, 900));
    world.panSteps(state);
}
BENCHMARK(BM_PanFirstView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
