#pragma once

#include <functional>

namespace hl {

// What the scenario page offers beside building the scenario, each provided by its own part of the
// automation feature (the run and its results, the template library). The page shows a button only
// for an action it was given.
struct ScenarioPageActions
{
    std::function<void()> run;
    std::function<void()> showResults;
    std::function<void()> loadTemplate;
    std::function<void()> saveTemplate;
};

} // namespace hl
