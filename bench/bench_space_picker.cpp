// The space picker holding 1,000 spaces of the signed-in user, once the list has arrived: opening it
// (its cards made, laid out and painted), one step of the search (the tab filtered, laid out and
// painted again) and one space renamed (from the new list until the change is painted and the event
// loop settled, goal 2 ms).
// The debounce wait before a search step is not counted.
#include "backend/auth/user.h"
#include "base/state/provider.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "features/spaces/views/space_screen_dialog.h"
#include "features/spaces/views/space_tab_view.h"
#include "paint_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QThread>

#include <QCoroAsyncGenerator>
#include <QCoroSignal>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSpaces = 1000;
// One id ties the fixtures together: it owns every space, is the signed-in user and is the key of
// the overridden profile. A different value in one place would give the spaces an owner without
// the profile set up here.
const QString kUserId = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001");

QList<hl::SpaceModel> manySpaces()
{
    QList<hl::SpaceModel> spaces;
    for (int i = 0; i < kSpaces; ++i) {
        hl::SpaceModel space;
        space.id = QStringLiteral("space-%1").arg(i);
        space.title = QStringLiteral("공간 %1 프로젝트").arg(i);
        space.description =
            QStringLiteral("팀 %1의 회의록, 계약서와 보고서를 모아 둔 공간입니다.").arg(i % 37);
        space.ownerId = kUserId;
        // Indexes 0, 3, 6 and so on are public: 334 of the 1,000 spaces.
        space.visibility = i % 3 == 0 ? QStringLiteral("public") : QStringLiteral("private");
        space.category = QStringLiteral("기타");
        // One day apart, with space 0 the newest, so the list runs from new to old.
        space.createdAt = QDateTime::currentDateTime().addDays(-i);
        spaces.append(space);
    }
    return spaces;
}

// The lists of spaces handed to the stream after the first.
class SpaceFeed : public QObject
{
    Q_OBJECT
public:
    void next(QList<hl::SpaceModel> spaces)
    {
        // Stored before the signal goes out, because the waiting generator reads latest when the
        // signal resumes it.
        latest = std::move(spaces);
        Q_EMIT listed();
    }

    QList<hl::SpaceModel> latest;

Q_SIGNALS:
    void listed();
};

// Yields the full list at once, then one list for each listed signal it is waiting for. A signal
// sent while the generator is not suspended on it is not queued. The pointer is taken by value so
// that it lives in the coroutine's frame across suspensions.
QCoro::AsyncGenerator<QList<hl::SpaceModel>> fedList(QPointer<SpaceFeed> feed)
{
    QList<hl::SpaceModel> spaces = manySpaces();
    co_yield spaces;
    while (feed) {
        co_await qCoro(feed.data(), &SpaceFeed::listed);
        // The loop's own test ran before the suspension; the feed may have gone since, so it is
        // tested again before latest is read.
        if (!feed)
            break;
        spaces = feed->latest;
        co_yield spaces;
    }
}

QCoro::AsyncGenerator<std::optional<hl::backend::User>> signedIn()
{
    const QJsonObject json{{QStringLiteral("id"), kUserId}};
    std::optional<hl::backend::User> user = hl::backend::User::fromJson(json);
    co_yield user;
}

// A window whose widgets read a container that already holds the spaces and the owner's profile.
struct World
{
    World()
    {
        // The three overrides come before the watches, which start the streams, so that these read
        // the fixtures.
        providers.overrideWith(hl::spacesStreamProvider,
                               [this](hl::Ref &) { return fedList(QPointer<SpaceFeed>(&feed)); });
        providers.overrideWith(hl::authStateProvider, [](hl::Ref &) { return signedIn(); });
        providers.overrideWith(hl::userProfileProvider(kUserId), [](hl::Ref &) {
            hl::UserProfileModel owner = hl::UserProfileModel::empty();
            owner.id = kUserId;
            owner.userName = QStringLiteral("minji");
            return hl::AsyncValue<hl::UserProfileModel>::data(owner);
        });
        // Kept as members so that the subscriptions last as long as the World; the callbacks have
        // nothing to do.
        spaces = providers.watch(hl::spacesStreamProvider, [] {});
        auth = providers.watch(hl::authStateProvider, [] {});
        // The streams deliver through the event loop, so it is turned until both have a value.
        // Otherwise the first picker would be timed while its data is still loading.
        while (!providers.read(hl::spacesStreamProvider).hasValue() ||
               !providers.read(hl::authStateProvider).hasValue())
            QApplication::processEvents();
        window.resize(1400, 1000);
        // Shown and settled here, so that the parent window's first layout and paint stay out of
        // the measurements.
        window.show();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order: the window first, then the subscriptions, then the
    // container, and last the feed that the stream's generator points to.
    SpaceFeed feed;
    hl::ProviderContainer providers;
    hl::Subscription spaces;
    hl::Subscription auth;
    QWidget window;
};

void BM_OpenPicker(benchmark::State &state)
{
    World world;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Made afresh in each iteration, inside the timed part. It is destroyed at the end of the
        // loop body, after the time is taken, so closing is not counted.
        auto picker = std::make_unique<hl::SpaceScreenDialog>(world.providers, &world.window);
        picker->show();
        QApplication::processEvents();
        // Paints immediately instead of leaving a scheduled update for later, so the paint falls
        // within the measured time.
        picker->repaint();
        // The benchmark library expects seconds: 2,000,000 ns become 0.002 and are reported as 2
        // ms.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (picker->tabView(0)->shownIds().size() != kSpaces)
            state.SkipWithError("the cards were not all shown");
    }
}
BENCHMARK(BM_OpenPicker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchStep(benchmark::State &state)
{
    World world;
    hl::SpaceScreenDialog picker(world.providers, &world.window);
    picker.show();
    QApplication::processEvents();
    auto *search = picker.findChild<QLineEdit *>(QStringLiteral("spaceSearch"));
    // Typing "공간 12", then taking it back: from all cards to a few and back.
    const QStringList steps{QStringLiteral("공"),      QStringLiteral("공간"),
                            QStringLiteral("공간 "),   QStringLiteral("공간 1"),
                            QStringLiteral("공간 12"), QStringLiteral("공간 1"),
                            QStringLiteral("공간 "),   QStringLiteral("공간"),
                            QStringLiteral("공"),      QString()};
    // Twenty iterations go through the ten queries twice. Neighbouring queries differ, also from
    // the empty last one to the first, so setText changes the text each time.
    qsizetype step = 0;
    for (auto _ : state) {
        const QString query = steps.at(step++ % steps.size());
        search->setText(query);
        // Sleeping handles no events, so the debounce timer runs out here but fires only in the
        // timed processEvents below. The extra 20 ms make sure that it is due by then.
        QThread::msleep(hl::SpaceScreenDialog::searchDelay.count() + 20);
        QElapsedTimer timer;
        timer.start();
        QApplication::processEvents();
        picker.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (picker.searchQuery() != query)
            state.SkipWithError("the search did not take effect");
    }
}
BENCHMARK(BM_SearchStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RenameOneSpace(benchmark::State &state)
{
    World world;
    hl::SpaceScreenDialog picker(world.providers, &world.window);
    picker.show();
    QApplication::processEvents();
    picker.repaint();
    QList<hl::SpaceModel> spaces = manySpaces();
    hl::bench::PaintWait paint;
    int step = 0;
    for (auto _ : state) {
        // A space on the first rows, where it is seen.
        hl::SpaceModel &space = spaces[step % 8];
        // Taking the reference above detaches the list from the copy the feed holds, before the
        // clock starts. The counter makes each title new: steps 0 and 8 both rename the first
        // space, but to different titles, so there is a change to paint.
        space.title = QStringLiteral("이름 바꾼 공간 %1").arg(step++);
        QElapsedTimer timer;
        timer.start();
        world.feed.next(spaces);
        const bool painted = paint.untilPainted();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!painted) {
            state.SkipWithError("the renamed space was not painted");
            return;
        }
    }
    // Checked once after the loop, outside the measured time.
    if (picker.tabView(0)->shownIds().size() != kSpaces)
        state.SkipWithError("the cards were not all shown");
}
BENCHMARK(BM_RenameOneSpace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

#include "bench_space_picker.moc"
