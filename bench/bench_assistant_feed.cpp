// The coding assistant's feed of the editor's runs: 1,000 reports, each timed from the editor's report
// until the drawer took it (goal 1 ms each, the same at the end as at the start; the drawer keeps the
// 10 latest runs). Once for the view model alone and once with the drawer open beside it, until
// it painted the report. The drawer is ready (signed in over the local backend, its model built), so
// the reports go into the conversation on screen rather than behind the loading view.
// The counters give the mean of the first and the last hundred reports, to show whether it grows: in
// full (which includes waiting for the window's next frame), until the report's signal returned (the
// view model's and the drawer's own work, no paint), and the window's painting alone.
// The last one times 100 reports into a drawer already showing 1,000 or 10,000 notices: the cost of
// one more must not grow with the conversation.
#include "backend/auth/user.h"
#include "base/state/provider.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/ai/services/chat_service.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/assistant_drawer_view_model.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "features/automation/views/assistant_drawer.h"
#include "paint_wait.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/backend/local_backend.h"
#include "support/test_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <QCoroAsyncGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kReports = 1000;
constexpr int kEdge = 100;

QCoro::AsyncGenerator<std::optional<hl::backend::User>> nobodySignedIn()
{
    std::optional<hl::backend::User> nobody;
    co_yield nobody;
}

hl::ExecutionResult reportOf(int i)
{
    return {i % 4, QStringLiteral("row %1: 42\n").arg(i), std::nullopt, QStringLiteral("print(%1)").arg(i)};
}

struct Editor
{
    Editor()
        : environments(folder.path())
        , editor(environments, {QStringLiteral("x = 1"), QStringLiteral("print(x)")})
    {
    }

    QTemporaryDir folder;
    hl::VirtualEnvironmentManager environments;
    hl::CustomScriptEditViewModel editor;
};

struct World : Editor
{
    World()
    {
        // Nothing here reaches beyond loopback, and nobody is signed in.
        providers.overrideWith(hl::webChatBaseUrlProvider,
                               [](hl::Ref &) { return QUrl(QStringLiteral("http://127.0.0.1:9")); });
        providers.overrideWith(hl::authStateProvider, [](hl::Ref &) { return nobodySignedIn(); });
        auth = providers.watch(hl::authStateProvider, [] {});
        while (!providers.read(hl::authStateProvider).hasValue())
            QApplication::processEvents();
    }

    hl::ProviderContainer providers;
    hl::Subscription auth;
};

// A coder signed in over the local backend, with a key for the drawer's model.
struct SignedInWorld : Editor
{
    SignedInWorld()
    {
        hl::test::LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openrouter"), QStringLiteral("sk-bench"));
        hl::test::createAccount(QStringLiteral("coder@example.com"), QStringLiteral("coder"));
        session = std::make_unique<hl::test::AppSession>();
        hl::test::providers().overrideWith(
            hl::webChatBaseUrlProvider, [](hl::Ref &) { return QUrl(QStringLiteral("http://127.0.0.1:9")); });
        session->signIn(QStringLiteral("coder@example.com"));
    }

    std::unique_ptr<hl::test::AppSession> session;
};

// A window that adds up the time it spends painting what changed.
class TimedWindow : public QWidget
{
public:
    qint64 paintedNs = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QWidget::event(event);
        QElapsedTimer timer;
        timer.start();
        const bool handled = QWidget::event(event);
        paintedNs += timer.nsecsElapsed();
        return handled;
    }
};

// Times each report of the editor; `settle` runs after the report, inside the timing. With a window,
// its painting is counted too.
template<typename Settle>
void feed(benchmark::State &state, hl::CustomScriptEditViewModel &editor,
          const hl::AssistantDrawerViewModel &drawer, Settle settle, TimedWindow *window = nullptr)
{
    double first = 0;
    double last = 0;
    double firstTaken = 0;
    double lastTaken = 0;
    double firstPainted = 0;
    double lastPainted = 0;
    int i = 0;
    for (auto _ : state) {
        const hl::ExecutionResult report = reportOf(i);
        const qint64 paintedBefore = window ? window->paintedNs : 0;
        QElapsedTimer timer;
        timer.start();
        Q_EMIT editor.executionReported(report);
        const double taken = double(timer.nsecsElapsed()) / 1e9;
        settle();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        const double painted = window ? double(window->paintedNs - paintedBefore) / 1e9 : 0;
        if (i < kEdge) {
            first += seconds;
            firstTaken += taken;
            firstPainted += painted;
        } else if (i >= kReports - kEdge) {
            last += seconds;
            lastTaken += taken;
            lastPainted += painted;
        }
        ++i;
        if (drawer.recentExecutionResults().constLast().code != report.code ||
            drawer.recentExecutionResults().size() > hl::AssistantDrawerViewModel::recentResultLimit)
            state.SkipWithError("the report was not kept as the latest");
    }
    state.counters["first100_us"] = first / kEdge * 1e6;
    state.counters["last100_us"] = last / kEdge * 1e6;
    state.counters["taken_first100_us"] = firstTaken / kEdge * 1e6;
    state.counters["taken_last100_us"] = lastTaken / kEdge * 1e6;
    if (window) {
        state.counters["painted_first100_us"] = firstPainted / kEdge * 1e6;
        state.counters["painted_last100_us"] = lastPainted / kEdge * 1e6;
    }
}

void BM_FeedViewModel(benchmark::State &state)
{
    World world;
    const auto drawer = std::make_shared<hl::AssistantDrawerViewModel>(world.providers, world.editor);
    feed(state, world.editor, *drawer, [] {});
}
BENCHMARK(BM_FeedViewModel)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kReports);

// A drawer shown at the right of `window`, once it is ready; none (the benchmark skipped) if it never is.
hl::EnhancedChatDrawer *readyDrawer(benchmark::State &state, SignedInWorld &world, TimedWindow &window)
{
    window.resize(1200, 900);
    auto *drawer = new hl::EnhancedChatDrawer(
        hl::test::providers(), [] {}, world.editor, &window);
    drawer->setGeometry(750, 0, 450, 900);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!drawer->viewModel().isInitialized() && waited.elapsed() < 60000)
        QApplication::processEvents();
    if (drawer->viewModel().isInitialized())
        return drawer;
    state.SkipWithError("the drawer did not get ready");
    return nullptr;
}

void BM_FeedDrawer(benchmark::State &state)
{
    SignedInWorld world;
    TimedWindow window;
    hl::EnhancedChatDrawer *drawer = readyDrawer(state, world, window);
    if (!drawer)
        return;
    hl::bench::PaintWait paint;
    feed(state, world.editor, drawer->viewModel(), [&state, &paint] {
        if (!paint.untilPainted())
            state.SkipWithError("the drawer did not paint the report");
    }, &window);
}
BENCHMARK(BM_FeedDrawer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kReports);

void BM_FeedLongDrawer(benchmark::State &state)
{
    SignedInWorld world;
    TimedWindow window;
    if (!readyDrawer(state, world, window))
        return;
    const int shown = int(state.range(0));
    for (int i = 0; i < shown; ++i)
        Q_EMIT world.editor.executionReported(reportOf(i));
    hl::bench::PaintWait paint;
    if (!paint.untilPainted()) {
        state.SkipWithError("the drawer did not paint its notices");
        return;
    }
    double taken = 0;
    double painted = 0;
    int i = shown;
    for (auto _ : state) {
        const hl::ExecutionResult report = reportOf(i++);
        const qint64 paintedBefore = window.paintedNs;
        QElapsedTimer timer;
        timer.start();
        Q_EMIT world.editor.executionReported(report);
        taken += double(timer.nsecsElapsed()) / 1e9;
        if (!paint.untilPainted())
            state.SkipWithError("the drawer did not paint the report");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        painted += double(window.paintedNs - paintedBefore) / 1e9;
    }
    state.counters["taken_us"] = taken / double(state.iterations()) * 1e6;
    state.counters["painted_us"] = painted / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_FeedLongDrawer)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100);

} // namespace
