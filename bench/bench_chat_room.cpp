// A stored room of 500 messages (250 questions and their Markdown answers) opened on the chat page
// and scrolled from the newest message to the oldest, through the local backend. Opening counts the
// time until the newest messages are painted, the time until every message is a measured row of the
// list, and the longest time the event loop went without turning (a frozen window); scrolling counts
// each frame: the scroll step and a synchronous repaint of the page. The goal is 16 ms per frame.
// Appending counts one question sent on a page already showing a room of 1,000 or of 10,000 messages:
// from the send until its question and answer rows are in the list (the send's own work with the
// rows' layout, no paint), and the page's synchronous repaint after it. The cost must not grow with
// the room. Opening a room of 1,000 or of 10,000 messages counts the time to its first painted frame and
// the time until the list measured every row.
#include "base/state/provider_container.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/command_screen.h"
#include "features/ai/views/conversation/chat_message_list.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int messageCount = 500;

const QString readerEmail = QStringLiteral("reader@example.com");

// The stored room's id; the room and its reader are made on the first call.
const QString &roomId()
{
    static const QString stored = [] {
        auto &backend = hl::test::LocalBackend::instance();
        backend.reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openrouter"), QStringLiteral("sk-bench"));
        const QString userId = hl::test::createAccount(readerEmail, QStringLiteral("reader"));
        const QString chatId = backend.sqlValue(
            QStringLiteral(
                "insert into public.llm_chats (user_id, title) values ($1, '긴 대화') returning id"),
            {userId});
        backend.sql(QStringLiteral(
                        "insert into public.llm_chat_messages (chat_id, user_id, role, content, created_at) "
                        "select $1, $2, case when i % 2 = 0 then 'Human' else 'AI' end, "
                        "  case when i % 2 = 0 then '질문 ' || i || ': 장미는 언제 물을 주나요?' "
                        "  else '## 답변 ' || i || chr(10) || chr(10) || repeat('Water the roses **every "
                        "morning**, and keep the soil `moist`. ', 6) || chr(10) || chr(10) || '- first' || "
                        "chr(10) || '- second' || chr(10) || chr(10) || '```python' || chr(10) || "
                        "'water(rose)' || chr(10) || '```' end, "
                        "  now() - make_interval(secs => %1 - i) "
                        "from generate_series(0, %1 - 1) i")
                        .arg(messageCount),
                    {chatId, userId});
        return chatId;
    }();
    return stored;
}

// The reader signed in to the app's client for one benchmark; it ends before the application does.
std::unique_ptr<hl::test::AppSession> signedInReader()
{
    roomId();
    auto session = std::make_unique<hl::test::AppSession>();
    session->signIn(readerEmail);
    return session;
}

// The page, shown in a window of the main window's smallest size, past its loading indicator.
std::unique_ptr<hl::test::PageHost> openPage(hl::CommandScreen *&screen)
{
    screen = new hl::CommandScreen(hl::test::providers());
    auto host = std::make_unique<hl::test::PageHost>(screen);
    if (!QTest::qWaitFor([screen] { return screen->showsLayout(); }, 20000))
        qWarning("The chat page stayed on its loading indicator");
    return host;
}

void selectRoom(hl::CommandScreen &screen, const QString &room = roomId())
{
    hl::test::waitFor(screen.page()->_onChatRoomSelected(room), 600000);
}

// Whether every message of the room is a row of the list (rows are measured as they come).
bool roomShown(const hl::CommandScreen &screen, int count = messageCount)
{
    const hl::ChatMessageList *list = screen.messageList();
    return list->model()->rowCount() == count && list->rowRect(count - 1).height() > 0;
}

// A second room of the reader's, of `count` short exchanges; made once per size.
QString roomOf(int count)
{
    static std::map<int, QString> rooms;
    if (const auto found = rooms.find(count); found != rooms.end())
        return found->second;
    roomId();
    auto &backend = hl::test::LocalBackend::instance();
    const QString userId = backend.sqlValue(
        QStringLiteral("select id from auth.users where email = $1"), {readerEmail});
    const QString chatId = backend.sqlValue(
        QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, '아주 긴 대화') returning id"),
        {userId});
    backend.sql(QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content, created_at) "
                               "select $1, $2, case when i % 2 = 0 then 'Human' else 'AI' end, "
                               "  case when i % 2 = 0 then '질문 ' || i else 'Water the roses **every "
                               "morning**, answer ' || i end, "
                               "  now() - make_interval(secs => %1 - i) "
                               "from generate_series(0, %1 - 1) i")
                    .arg(count),
                {chatId, userId});
    rooms.emplace(count, chatId);
    return chatId;
}

bool openRoom(hl::CommandScreen &screen)
{
    selectRoom(screen);
    return roomShown(screen);
}

void BM_OpenStoredRoom(benchmark::State &state)
{
    const std::unique_ptr<hl::test::AppSession> session = signedInReader();
    qint64 longestStall = 0;
    double newestMs = 0;
    double openMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        hl::CommandScreen *screen = nullptr;
        std::unique_ptr<hl::test::PageHost> host = openPage(screen);
        state.ResumeTiming();
        QElapsedTimer sinceTurn;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestStall = std::max(longestStall, sinceTurn.restart()); });
        QElapsedTimer whole;
        whole.start();
        sinceTurn.start();
        ticker.start();
        selectRoom(*screen);
        screen->repaint();
        newestMs = double(whole.nsecsElapsed()) / 1e6;
        const bool shown = roomShown(*screen);
        screen->repaint();
        longestStall = std::max(longestStall, sinceTurn.elapsed());
        ticker.stop();
        openMs = double(whole.nsecsElapsed()) / 1e6;
        if (!shown) {
            state.SkipWithError("the room's last messages were not shown");
            return;
        }
        state.PauseTiming();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["newest_shown_ms"] = newestMs;
    state.counters["open_ms"] = openMs;
    state.counters["longest_stall_ms"] = double(longestStall);
}
BENCHMARK(BM_OpenStoredRoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A room of 1,000 or 10,000 short exchanges opened on a fresh page: the time from choosing it until its
// newest messages are painted (the fetch included), and until the list measured every row.
void BM_OpenLongRoom(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString room = roomOf(count);
    const std::unique_ptr<hl::test::AppSession> session = signedInReader();
    double paintedMs = 0;
    double measuredMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        hl::CommandScreen *screen = nullptr;
        std::unique_ptr<hl::test::PageHost> host = openPage(screen);
        state.ResumeTiming();
        QElapsedTimer whole;
        whole.start();
        selectRoom(*screen, room);
        screen->repaint();
        paintedMs = double(whole.nsecsElapsed()) / 1e6;
        const hl::ChatMessageList *list = screen->messageList();
        const bool measured = QTest::qWaitFor([&] { return !list->hasEstimates(); }, 600000);
        measuredMs = double(whole.nsecsElapsed()) / 1e6;
        if (list->model()->rowCount() != count || !measured) {
            state.SkipWithError("the room's messages were not all laid out");
            return;
        }
        state.PauseTiming();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["first_paint_ms"] = paintedMs;
    state.counters["all_measured_ms"] = measuredMs;
}
BENCHMARK(BM_OpenLongRoom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ScrollStoredRoom(benchmark::State &state)
{
    const std::unique_ptr<hl::test::AppSession> session = signedInReader();
    hl::CommandScreen *screen = nullptr;
    std::unique_ptr<hl::test::PageHost> host = openPage(screen);
    if (!openRoom(*screen)) {
        state.SkipWithError("the room's last messages were not shown");
        return;
    }
    QScrollBar *bar = screen->messageList()->verticalScrollBar();
    double longest = 0;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        // One frame per 120 px (a wheel notch), newest to oldest.
        for (int value = bar->maximum(); value > 0; value -= 120) {
            QElapsedTimer frame;
            frame.start();
            bar->setValue(value - 120);
            screen->repaint();
            const double ms = double(frame.nsecsElapsed()) / 1e6;
            longest = std::max(longest, ms);
            total += ms;
            ++frames;
        }
    }
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["frames"] = frames;
    state.counters["mean_frame_ms"] = frames > 0 ? total / frames : 0;
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_ScrollStoredRoom)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AppendToLongRoom(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString room = roomOf(count);
    const std::unique_ptr<hl::test::AppSession> session = signedInReader();
    // The answer's model is unreachable on loopback: the answer fails at once, after the items are in.
    hl::test::providers()
        .read(hl::llm::llmEndpointsProvider)
        ->setBaseUrl(hl::llm::LlmService::OpenRouter, QUrl(QStringLiteral("http://127.0.0.1:9")));
    hl::CommandScreen *screen = nullptr;
    std::unique_ptr<hl::test::PageHost> host = openPage(screen);
    selectRoom(*screen, room);
    if (!roomShown(*screen, count)) {
        state.SkipWithError("the room's last messages were not shown");
        return;
    }
    const std::shared_ptr<hl::CommandViewModel> page = screen->page();
    double taken = 0;
    double painted = 0;
    int sent = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Runs until its first wait: the question and the answer's item are in the list by then.
        [](std::shared_ptr<hl::CommandViewModel> sender, QString text) -> QCoro::Task<void> {
            co_await sender->_onSubmitted(text);
        }(page, QStringLiteral("질문 하나 더 %1").arg(sent));
        const qint64 takenNs = timer.nsecsElapsed();
        screen->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        taken += double(takenNs) / 1e9;
        painted += seconds - double(takenNs) / 1e9;
        ++sent;
        QElapsedTimer waited;
        waited.start();
        while (page->isBusy() && waited.elapsed() < 60000)
            QApplication::processEvents();
        if (page->messages().size() != count + 2 * sent) {
            state.SkipWithError("the question was not added");
            break;
        }
    }
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
    state.counters["taken_us"] = sent > 0 ? taken / sent * 1e6 : 0;
    state.counters["painted_us"] = sent > 0 ? painted / sent * 1e6 : 0;
}
BENCHMARK(BM_AppendToLongRoom)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

} // namespace
