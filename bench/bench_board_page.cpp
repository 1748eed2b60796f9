// The board page over 10,000 posts: the first page of cards, from the moment the post list arrives
// until it is painted (goal 100 ms), and one scroll step through the cards once every page is shown
// (goal 16 ms a frame).
#include "backend/auth/user.h"
#include "base/state/provider.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/board/models/board_model.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/views/boarding_screen.h"
#include "paint_wait.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <QCoroAsyncGenerator>
#include <QCoroSignal>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPosts = 10000;
constexpr int kAuthors = 40;
// This id is used twice: signedIn() gives it to the user, and World keys the like stream's
// override with it. If the two differed, the override would not match the signed-in user.
const QString kUserId = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001");

QString authorId(int i)
{
    // The number is padded with zeros to 12 digits, so 7 ends in 000000000007. authorId(1) equals
    // kUserId, which makes the signed-in user one of the 40 authors.
    return QStringLiteral("6f1c2b7e-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

QList<hl::BoardModel> manyPosts()
{
    QList<hl::BoardModel> posts;
    posts.reserve(kPosts);
    // UTC, as the backend sends the times.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Posts run from newest to oldest, a minute apart; the last is 9,999 minutes old, just under
    // seven days.
    for (int i = 0; i < kPosts; ++i) {
        // Posts 0, 7, 14 and so on, 1,429 in all, have an anonymous name and no creator, so cards
        // of both kinds are in the list.
        const bool anonymous = i % 7 == 0;
        posts.append(hl::BoardModel{
            .id = QStringLiteral("post-%1").arg(i),
            .title = QStringLiteral("게시글 %1: 오늘의 시장 이야기").arg(i),
            .boardName = hl::tabs.at(2 + i % 4),
            .content = QJsonArray{QJsonObject{
                {QStringLiteral("insert"),
                 QStringLiteral("본문 %1 첫 줄입니다. 길게 이어지는 글입니다.\n").arg(i)}}},
            .creatorId = anonymous ? std::nullopt : std::optional<QString>(authorId(i % kAuthors)),
            .isAnonymous = anonymous,
            .anonymousName = anonymous ? std::optional<QString>(QStringLiteral("개미")) : std::nullopt,
            .likeCount = i % 13,
            .commentCount = i % 5,
            .createdAt = now.addSecs(-60 * i),
            .updatedAt = now.addSecs(-60 * i),
        });
    }
    return posts;
}

// Hands the post list to the page's stream when asked.
class PostFeed : public QObject
{
    Q_OBJECT
public:
    void deliver() { Q_EMIT delivered(); }

    // Built once with the feed, so making the posts falls outside the timed part of the
    // benchmarks.
    QList<hl::BoardModel> posts = manyPosts();

Q_SIGNALS:
    void delivered();
};

QCoro::AsyncGenerator<QList<hl::BoardModel>> fedPosts(QPointer<PostFeed> feed)
{
    // The signal is not remembered: a deliver() that comes before this wait has begun is lost. The
    // stream yields one list and then ends.
    co_await qCoro(feed.data(), &PostFeed::delivered);
    if (!feed)
        co_return;
    // The copy shares the list's data, so handing over 10,000 posts costs no deep copy while the
    // clock runs.
    QList<hl::BoardModel> posts = feed->posts;
    co_yield posts;
}

QCoro::AsyncGenerator<QSet<QString>> noLikes()
{
    co_yield QSet<QString>{};
}

QCoro::AsyncGenerator<std::optional<hl::backend::User>> signedIn()
{
    const QJsonObject json{{QStringLiteral("id"), kUserId}};
    std::optional<hl::backend::User> user = hl::backend::User::fromJson(json);
    co_yield user;
}

// A container that serves the posts, the signed-in user and the authors' profiles without a backend.
struct World
{
    World()
    {
        // The lambda keeps a pointer to this World, so the object must stay where it was built
        // while the container is in use.
        providers.overrideWith(hl::boardStreamProvider, [this](hl::Ref &) { return fedPosts(&feed); });
        providers.overrideWith(hl::authStateProvider, [](hl::Ref &) { return signedIn(); });
        providers.overrideWith(hl::boardLikeStreamProvider(kUserId), [](hl::Ref &) { return noLikes(); });
        for (int i = 0; i < kAuthors; ++i) {
            providers.overrideWith(hl::userProfileProvider(authorId(i)), [i](hl::Ref &) {
                hl::UserProfileModel author = hl::UserProfileModel::empty();
                author.id = authorId(i);
                author.userName = QStringLiteral("작성자%1").arg(i);
                return hl::AsyncValue<hl::UserProfileModel>::data(author);
            });
        }
        auth = providers.watch(hl::authStateProvider, [] {});
        // The sign-in arrives through a stream, so events have to run until its first value is
        // there; only then can a screen open with a known user.
        while (!providers.read(hl::authStateProvider).hasValue())
            QApplication::processEvents();
    }

    // Declared before the container, so it is destroyed after it and the stream's source outlives
    // the providers.
    PostFeed feed;
    hl::ProviderContainer providers;
    hl::Subscription auth;
};

std::unique_ptr<hl::BoardingScreen> shownScreen(World &world)
{
    auto screen = std::make_unique<hl::BoardingScreen>(world.providers);
    screen->resize(1400, 1000);
    screen->show();
    // Lets the new screen start up before the caller delivers the posts, because fedPosts() must
    // already be waiting by then.
    QApplication::processEvents();
    return screen;
}

void BM_FirstPageAfterData(benchmark::State &state)
{
    World world;
    for (auto _ : state) {
        // Each round opens a new screen before the clock starts, so only delivery, building the
        // cards and painting them are timed. Closing the screen comes after the time is taken.
        auto screen = shownScreen(world);
        hl::bench::PaintWait paint;
        QElapsedTimer timer;
        timer.start();
        world.feed.deliver();
        const bool painted = paint.untilPainted();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const auto *cards = screen->findChild<QAbstractItemModel *>();
        // Exactly one page of rows must be there; with any other count the time would not be that
        // of a first page.
        if (!painted || !cards || cards->rowCount() != hl::BoardingScreen::pageSize) {
            state.SkipWithError("the first page was not shown");
            return;
        }
    }
}
BENCHMARK(BM_FirstPageAfterData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollFrame(benchmark::State &state)
{
    World world;
    auto screen = shownScreen(world);
    world.feed.deliver();
    auto *more = screen->findChild<QPushButton *>(QStringLiteral("boardLoadMore"));
    auto *grid = screen->findChild<QListView *>(QStringLiteral("boardCards"));
    // Each pass runs events first, so the delivered list or the page just asked for can arrive,
    // then clicks for the next page if the button shows. It ends when the grid's model holds all
    // 10,000 rows.
    while (more && grid && grid->model()->rowCount() < kPosts) {
        QApplication::processEvents();
        if (more->isVisible())
            more->click();
    }
    QApplication::processEvents();
    QScrollBar *bar = grid->verticalScrollBar();
    const int step = 90;
    for (auto _ : state) {
        // Jumps back to the top when a full step no longer fits: with a maximum of 1,000, a value
        // of 950 would give 1,040, so the next is 0.
        const int next = bar->value() + step > bar->maximum() ? 0 : bar->value() + step;
        QElapsedTimer timer;
        timer.start();
        bar->setValue(next);
        // repaint() paints before it returns, whereas the update that scrolling schedules would be
        // painted after the clock was read.
        grid->viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

#include "bench_board_page.moc"
