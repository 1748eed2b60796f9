// Loading a scenario of 500 nodes that carry no position: every node is put on the rings around the
// canvas centre by the page's view model (goal 16 ms).
#include "base/state/provider_container.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/new_scenario_view_model.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times how long one view model takes to load the same 500 nodes, fifty times over. The node list
// and the view model are built once, ahead of the loop; each round puts its own clock around the
// load alone and counts the resulting positions after the time is taken.
constexpr int kPlacedNodes = 500;

// Ids run from p0 to p499, so no two nodes share one.
hl::ScriptNodes nodesWithoutPlace()
{
    hl::ScriptNodes nodes;
    for (int i = 0; i < kPlacedNodes; ++i)
        nodes.append(std::make_shared<hl::ScriptNode>(QStringLiteral("p%1").arg(i),
                                                      QStringLiteral("Imported step %1").arg(i)));
    return nodes;
}

void BM_PlaceNodesWithoutPosition(benchmark::State &state)
{
    // Declared first so it is destroyed last: the directory outlives the container and the view
    // model.
    QTemporaryDir folder;
    hl::ProviderContainer providers;
    const QString base = folder.path();
    providers.overrideWith(hl::virtualEnvironmentManagerProvider, [base](hl::Ref &) {
        return std::make_shared<hl::VirtualEnvironmentManager>(base);
    });
    hl::NewScenarioViewModel viewModel(providers);
    viewModel.setCanvasArea(QSizeF(4200, 2700));
    const hl::ScriptNodes nodes = nodesWithoutPlace();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        viewModel.loadTemplateNodes(nodes);
        // Manual times are given in seconds: 16,000,000 ns becomes 0.016.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (viewModel.nodePositions().size() != kPlacedNodes) {
            state.SkipWithError("not every node was placed");
            return;
        }
    }
}
BENCHMARK(BM_PlaceNodesWithoutPosition)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
