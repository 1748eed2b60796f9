// The relation graph of 2,000 notes and 5,000 links, once the links have arrived: opening the screen
// (the graph built, the layout started and the first frame painted) and one frame of the animation
// (a layout step and a full repaint). Frames per second is 1 / the frame time.
#include "backend/auth/user.h"
#include "base/state/provider.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/collab/view_models/force_layout.h"
#include "features/collab/views/graph_view_screen.h"
#include "features/collab/views/relation_graph_view.h"
#include "features/notes/view_models/note_view_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <QCoroAsyncGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kNotes = 2000;
constexpr int kLinks = 5000;
const QString kUserId = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000002");

QList<hl::NoteModel> manyNotes()
{
    QList<hl::NoteModel> notes;
    for (int i = 0; i < kNotes; ++i) {
        hl::NoteModel note;
        note.id = QStringLiteral("note-%1").arg(i);
        // Titles repeat: vertices are items, not titles.
        note.title = QStringLiteral("회의록 %1").arg(i % 1500);
        note.content =
            QJsonArray{QJsonObject{{QStringLiteral("insert"), QStringLiteral("본문 %1\n").arg(i)}}};
        note.creatorId = kUserId;
        note.createdAt = QDateTime::currentDateTime().addSecs(-60 * i);
        notes.append(note);
    }
    return notes;
}

QList<hl::NoteRelationModel> manyLinks()
{
    // A fixed seed: every run measures the same graph.
    QRandomGenerator random(20261215);
    QList<hl::NoteRelationModel> links;
    for (int i = 0; i < kLinks; ++i) {
        hl::NoteRelationModel link;
        link.id = QStringLiteral("link-%1").arg(i);
        // Mostly near neighbours, some far: clusters joined by a few long links.
        const int source = int(random.bounded(kNotes));
        const int target = random.bounded(10) < 8 ? (source + 1 + int(random.bounded(20))) % kNotes
                                                  : int(random.bounded(kNotes));
        link.sourceNoteId = QStringLiteral("note-%1").arg(source);
        link.targetNoteId = QStringLiteral("note-%1").arg(target);
        link.creatorId = kUserId;
        links.append(link);
    }
    return links;
}

QCoro::AsyncGenerator<QList<hl::NoteRelationModel>> oneList()
{
    QList<hl::NoteRelationModel> links = manyLinks();
    co_yield links;
}

QCoro::AsyncGenerator<std::optional<hl::backend::User>> signedIn()
{
    const QJsonObject json{{QStringLiteral("id"), kUserId}};
    std::optional<hl::backend::User> user = hl::backend::User::fromJson(json);
    co_yield user;
}

// A window whose widgets read a container that already holds the signed-in user and the links.
struct World
{
    World()
    {
        providers.overrideWith(hl::authStateProvider, [](hl::Ref &) { return signedIn(); });
        providers.overrideWith(hl::noteRelationsProvider(kUserId), [](hl::Ref &) { return oneList(); });
        auth = providers.watch(hl::authStateProvider, [] {});
        links = providers.watch(hl::noteRelationsProvider(kUserId), [] {});
        while (!providers.read(hl::noteRelationsProvider(kUserId)).hasValue() ||
               !providers.read(hl::authStateProvider).hasValue())
            QApplication::processEvents();
        window.resize(1400, 1000);
        window.show();
        QApplication::processEvents();
    }

    std::unique_ptr<hl::GraphViewScreen> openScreen()
    {
        auto screen = std::make_unique<hl::GraphViewScreen>(
            providers, notes, QList<hl::CanvasModel>(), QList<QJsonObject>(),
            [](QString, QString) -> QCoro::Task<void> { co_return; }, &window);
        screen->resize(window.size());
        screen->show();
        QApplication::processEvents();
        screen->repaint();
        return screen;
    }

    hl::ProviderContainer providers;
    hl::Subscription auth;
    hl::Subscription links;
    QWidget window;
    QList<hl::NoteModel> notes = manyNotes();
};

void BM_OpenGraph(benchmark::State &state)
{
    World world;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<hl::GraphViewScreen> screen = world.openScreen();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (screen->graphView()->graph().vertices.size() != kNotes)
            state.SkipWithError("the notes were not all drawn");
    }
}
BENCHMARK(BM_OpenGraph)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Frames while the layout settles from its starting places: the busiest part of the animation.
void BM_AnimationFrame(benchmark::State &state)
{
    World world;
    const std::unique_ptr<hl::GraphViewScreen> screen = world.openScreen();
    hl::RelationGraphView *view = screen->graphView();
    qint64 frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view->advance();
        view->viewport()->repaint();
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        ++frames;
    }
    state.counters["fps"] = double(frames) / seconds;
}
BENCHMARK(BM_AnimationFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// The layout alone, without painting: what a frame costs before it is drawn.
void BM_LayoutStep(benchmark::State &state)
{
    const QList<hl::NoteModel> notes = manyNotes();
    const QList<hl::NoteRelationModel> links = manyLinks();
    QStringList ids;
    QHash<QString, int> indexOf;
    for (const hl::NoteModel &note : notes) {
        indexOf.insert(*note.id, int(ids.size()));
        ids.append(*note.id);
    }
    QList<std::pair<int, int>> edges;
    for (const hl::NoteRelationModel &link : links)
        edges.append({indexOf.value(link.sourceNoteId), indexOf.value(link.targetNoteId)});
    hl::ForceLayout layout;
    layout.setGraph(ids, edges);
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.step());
}
BENCHMARK(BM_LayoutStep)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
