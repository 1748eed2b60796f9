// The saved-scripts panel and 1,000 stored scripts: the list arriving at an open panel until its cards
// are laid out and painted (goal 200 ms), and one keystroke of its search until the grid is painted
// again (goal 16 ms). Nobody is signed in, so every card draws its owner's line, the costlier kind.
#include "backend/auth/user.h"
#include "base/state/provider.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/automation/view_models/custom_script_view_model.h"
#include "features/automation/view_models/script_browser_view_model.h"
#include "features/automation/views/server_script_browser_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <QCoroAsyncGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kScripts = 1000;
// Exactly two owners, because the scripts alternate between them by index parity. The last digit
// of each id also becomes the owner's shown name and address, so the ids must keep different
// endings.
const QStringList kOwners{QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001"),
                          QStringLiteral("6f1c2b7e-0000-4000-8000-000000000002")};

// Builds the same shape of list on every call: owners, descriptions, share levels and counts come
// from the index by remainders, so the cards differ without any randomness. Only the creation
// times depend on the clock.
QList<hl::CustomScriptModel> manyScripts()
{
    QList<hl::CustomScriptModel> scripts;
    const QDateTime created = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kScripts; ++i) {
        hl::CustomScriptModel script;
        script.id = QStringLiteral("script-%1").arg(i);
        script.userId = kOwners.at(i % 2);
        script.name = QStringLiteral("Script %1 weekly report").arg(i);
        script.description =
            QStringLiteral("Collects the numbers of team %1 and writes a summary.").arg(i % 37);
        script.isPublic = true;
        script.shareLevel = i % 3 == 0 ? QStringLiteral("view_only") : QStringLiteral("fork_edit");
        // One instant is taken before the loop, so neighbours are exactly a minute apart and
        // script 0 is the newest. Script 999 lies 59,940 seconds back, between 16 and 17 hours.
        script.createdAt = created.addSecs(-60 * i);
        script.updatedAt = script.createdAt;
        for (int cell = 0; cell < 3; ++cell) {
            hl::CustomScriptCellModel code;
            code.id = script.id + QStringLiteral("-%1").arg(cell);
            code.scriptId = script.id;
            code.cellOrder = cell;
            code.codeContent = QStringLiteral("print(%1)").arg(cell);
            script.customScriptCells.append(code);
        }
        script.likesCount = i % 11;
        script.usageCount = i % 7;
        scripts.append(script);
    }
    return scripts;
}

// The stored scripts' view model, handed its lists by the benchmark instead of the backend.
class FedScripts : public hl::CustomScriptViewModel
{
public:
    // Lets the benchmark replace the list at a moment of its choosing, so the timer can start
    // right before the data arrives.
    void deliver(QList<hl::CustomScriptModel> scripts) { setData(std::move(scripts)); }

protected:
    // Completes at once with an empty list, so the scripts on show come from deliver() alone.
    QCoro::Task<QList<hl::CustomScriptModel>> build() override { co_return QList<hl::CustomScriptModel>(); }
};

// Yields once, with an empty optional: the sign-in state is then known, and it says that there is
// no user.
QCoro::AsyncGenerator<std::optional<hl::backend::User>> signedOut()
{
    std::optional<hl::backend::User> nobody;
    co_yield nobody;
}

struct World
{
    World()
    {
        providers.overrideWith(hl::customScriptViewModelProvider,
                               [](hl::Ref &) { return std::make_unique<FedScripts>(); });
        providers.overrideWith(hl::authStateProvider, [](hl::Ref &) { return signedOut(); });
        for (const QString &owner : kOwners) {
            // The profile is a ready value, so an owner's line has its name without a request
            // being made.
            providers.overrideWith(hl::userProfileProvider(owner), [owner](hl::Ref &) {
                hl::UserProfileModel profile = hl::UserProfileModel::empty();
                profile.id = owner;
                profile.userName = QStringLiteral("owner ") + owner.right(1);
                profile.email = QStringLiteral("owner%1@example.com").arg(owner.right(1));
                return hl::AsyncValue<hl::UserProfileModel>::data(profile);
            });
        }
        // The subscription is a member declared after the container, so it is released before the
        // container is destroyed.
        auth = providers.watch(hl::authStateProvider, [] {});
        // The state arrives through the event loop, so events are turned until it holds a value.
        // No panel is opened while sign-in is still undecided.
        while (!providers.read(hl::authStateProvider).hasValue())
            QApplication::processEvents();
        // The cast holds because the override above creates a FedScripts. The pointer does not own
        // it.
        scripts = static_cast<FedScripts *>(providers.notifier(hl::customScriptViewModelProvider));
        window.resize(900, 1000);
        window.show();
        QApplication::processEvents();
    }

    // A panel as the scenario screen shows it: 45 % of a wide window, three columns.
    std::unique_ptr<hl::ServerScriptBrowserPanel> openPanel()
    {
        // The window is the panel's parent, but the caller owns the panel and must destroy it
        // before this World; its destructor then takes it out of the window's children.
        auto panel = std::make_unique<hl::ServerScriptBrowserPanel>(providers, nullptr, &window);
        panel->setGeometry(20, 20, 760, 900);
        panel->show();
        QApplication::processEvents();
        return panel;
    }

    hl::ProviderContainer providers;
    hl::Subscription auth;
    FedScripts *scripts = nullptr;
    QWidget window;
};

void BM_ListArrives(benchmark::State &state)
{
    World world;
    const QList<hl::CustomScriptModel> scripts = manyScripts();
    for (auto _ : state) {
        // Emptied before the panel opens, so each iteration measures the change from no cards to
        // all of them, not a redraw of the previous list.
        world.scripts->deliver({});
        auto panel = world.openPanel();
        QElapsedTimer timer;
        timer.start();
        world.scripts->deliver(scripts);
        QApplication::processEvents();
        panel->repaint();
        // Manual time is given in seconds. Opening the panel, the check below and the panel's
        // destruction stay outside the figure.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (panel->viewModel().shownScripts().size() != kScripts)
            state.SkipWithError("the cards were not all shown");
    }
}
BENCHMARK(BM_ListArrives)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchKeystroke(benchmark::State &state)
{
    World world;
    world.scripts->deliver({});
    auto panel = world.openPanel();
    world.scripts->deliver(manyScripts());
    QApplication::processEvents();
    // Looked up by object name, so the panel's search field must keep this one.
    auto *search = panel->findChild<QLineEdit *>(QStringLiteral("scriptSearch"));
    // Typing "script 12", then taking it back: from all cards to a few and back.
    const QString typed = QStringLiteral("script 12");
    // Nine prefixes growing from "s" to "script 12", then nine shrinking to the empty text: 18
    // steps. Neighbouring steps differ, also where the list wraps from empty to "s", which matters
    // because setText() with unchanged text signals no change.
    QStringList steps;
    for (qsizetype length = 1; length <= typed.size(); ++length)
        steps.append(typed.left(length));
    for (qsizetype length = typed.size() - 1; length >= 0; --length)
        steps.append(typed.left(length));
    qsizetype step = 0;
    for (auto _ : state) {
        const QString query = steps.at(step++ % steps.size());
        QElapsedTimer timer;
        timer.start();
        search->setText(query);
        QApplication::processEvents();
        panel->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (panel->viewModel().searchText() != query)
            state.SkipWithError("the search did not take effect");
    }
}
// 36 iterations are two full passes over the 18 steps, so each query weighs equally in the mean.
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(36);

} // namespace
