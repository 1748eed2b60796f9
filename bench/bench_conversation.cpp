// The conversation window's message list. Opening: a room of 10,000 messages already delivered (the
// rows a live list holds, read by the repository's reader), the time from building the conversation
// until its newest messages are painted; the goal is 300 ms. Appending, through the whole way a
// message takes: the partner's message committed in the local backend's database, heard over
// realtime by the viewer's live list, read by the repository and shown by the conversation; the time
// from the commit until it is painted, for 1,000 and for 10,000 messages; the goal is 5 ms, whatever
// the length. The iteration time counts from the change reaching the viewer's socket; the way
// through the backend up to there is reported beside it (commit_to_paint_ms).
#include "backend/realtime/row_changes.h"
#include "backend/realtime/stream_list.h"
#include "base/async/signal_stream.h"
#include "base/state/provider_container.h"
#include "features/messages/repo/message_rows_reader.h"
#include "features/messages/view_models/message_view_model.h"
#include "features/messages/views/conversation_pane.h"
#include "features/messages/views/message_list_model.h"
#include "paint_wait.h"
#include "support/backend/local_backend.h"
#include "support/messages/conversation_members.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString room = QStringLiteral("9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d");
const QString viewer = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001");
const QString partner = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000002");

// What the room's live list delivers, one change per emission.
class Deliveries : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void delivered(hl::backend::RowChanges changes);
};

QJsonObject messageRow(int i, const QDateTime &start)
{
    const QString text =
        i % 7 == 0 ? QStringLiteral("내일 회의는 세 시에 시작해요. 자료는 미리 공유 드릴게요 (%1)").arg(i)
                   : QStringLiteral("네 알겠습니다 %1").arg(i);
    const QString at = start.addSecs(i).toUTC().toString(Qt::ISODateWithMs);
    return {{QStringLiteral("id"), i + 1},
            {QStringLiteral("chat_room_id"), room},
            {QStringLiteral("sender_id"), i % 2 == 0 ? viewer : partner},
            {QStringLiteral("content"), text},
            {QStringLiteral("created_at"), at},
            {QStringLiteral("updated_at"), at}};
}

// The rows behind the room's live list, as the live query keeps them.
hl::backend::StreamList liveList()
{
    return hl::backend::StreamList({QStringLiteral("id")},
                                   hl::backend::StreamQuery::Order{QStringLiteral("created_at"), false},
                                   std::nullopt);
}

// The room as the live list delivers it first: the whole list.
hl::backend::RowChanges conversation(hl::backend::StreamList &list, int count, const QDateTime &start)
{
    QJsonArray rows;
    for (int i = count - 1; i >= 0; --i)
        rows.append(messageRow(i, start));
    list.replace(rows);
    return list.takeChanges();
}

struct Window
{
    explicit Window(Deliveries &deliveries)
    {
        // The list prints a line per delivery; the benchmark wants the time, not the console.
        QLoggingCategory::setFilterRules(QStringLiteral("hl.*=false"));
        providers.overrideWith(hl::messageStreamProvider(room), [&deliveries](hl::Ref &ref) {
            return hl::messageLists(hl::signalStream(&deliveries, &Deliveries::delivered, ref.lifetime()));
        });
        watch = providers.watch(hl::messageStreamProvider(room), [] {});
        window.resize(500, 600);
        window.show();
        QApplication::processEvents();
    }

    void deliver(Deliveries &deliveries, const hl::backend::RowChanges &changes)
    {
        const qsizetype count = changes.rows.size();
        Q_EMIT deliveries.delivered(changes);
        while (!providers.read(hl::messageStreamProvider(room)).hasValue() ||
               providers.read(hl::messageStreamProvider(room)).valueOrNull()->all().size() != count)
            QApplication::processEvents();
    }

    hl::ProviderContainer providers;
    hl::Subscription watch;
    QWidget window;
};

void BM_OpenConversation(benchmark::State &state)
{
    Deliveries deliveries;
    Window host(deliveries);
    hl::backend::StreamList list = liveList();
    host.deliver(deliveries, conversation(list, int(state.range(0)), QDateTime::currentDateTime()));
    hl::bench::PaintWait paint;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *pane = new hl::ConversationPane(host.providers, room, viewer, &host.window);
        pane->resize(host.window.size());
        pane->show();
        const bool painted = paint.untilPainted();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const bool listed = pane->model()->rowCount() == state.range(0);
        delete pane;
        QApplication::processEvents();
        if (!painted || !listed) {
            state.SkipWithError("the conversation was not shown whole");
            return;
        }
    }
}
BENCHMARK(BM_OpenConversation)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The room on the local backend with `count` messages, the viewer and their partner signed in as
// the app signs them in; the viewer's conversation open on it, through the repository's live list.
struct LiveRoom
{
    explicit LiveRoom(int count)
    {
        QLoggingCategory::setFilterRules(QStringLiteral("hl.*=false"));
        auto &backend = hl::test::LocalBackend::instance();
        backend.reset();
        viewer = std::make_unique<hl::test::Member>(QStringLiteral("viewer"));
        partner = std::make_unique<hl::test::Member>(QStringLiteral("partner"));
        roomId = hl::test::openRoom(*viewer, *partner);
        backend.sql(
            QStringLiteral(
                "insert into public.messages (chat_room_id, sender_id, content, created_at) "
                "select $1, case when i % 2 = 0 then $2 else $3 end::uuid, "
                "  case when i % 7 = 0 then '내일 회의는 세 시에 시작해요. 자료는 미리 공유 드릴게요 (' || "
                "i || ')' else '네 알겠습니다 ' || i end, now() - make_interval(secs => %1 - i) "
                "from generate_series(0, %1 - 1) i")
                .arg(count),
            {roomId, viewer->id, partner->id});
        window.resize(500, 600);
        window.show();
        pane = new hl::ConversationPane(*viewer->providers, roomId, viewer->id, &window);
        pane->resize(window.size());
        pane->show();
        shown = QTest::qWaitFor([this, count] { return pane->model()->rowCount() == count; }, 60000);
        // The first rows come before the channel has joined; the join reads them all again.
        QTest::qWait(3000);
    }

    // Stores one message as its partner sends it; returns when it is committed.
    void partnerWrites(int i)
    {
        hl::test::LocalBackend::instance().sql(
            QStringLiteral(
                "insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, $3)"),
            {roomId, partner->id, QStringLiteral("새 메시지 %1").arg(i)});
    }

    std::unique_ptr<hl::test::Member> viewer;
    std::unique_ptr<hl::test::Member> partner;
    QString roomId;
    QWidget window;
    hl::ConversationPane *pane = nullptr;
    bool shown = false;
};

// Notes when a socket of this thread first has data after arm(): the change arriving over realtime,
// the only traffic while the conversation waits.
class SocketWake : public QObject
{
public:
    SocketWake() { qApp->installEventFilter(this); }
    ~SocketWake() override { qApp->removeEventFilter(this); }

    void arm() { m_woke.invalidate(); }
    // Nanoseconds since that first data, or since `fallback` when none came.
    qint64 nsSinceWake(const QElapsedTimer &fallback) const
    {
        return m_woke.isValid() ? m_woke.nsecsElapsed() : fallback.nsecsElapsed();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::SockAct && !m_woke.isValid())
            m_woke.start();
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_woke;
};

// Turns the event loop without napping (as a test wait would, 10 ms at a time) until `done`.
template<typename Done>
bool spinUntil(Done done, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs)
        QApplication::processEvents();
    return done();
}

// The iteration time runs from the change reaching the viewer's socket until the row is painted:
// what the app does with a message, however long the room. The counter `commit_to_paint_ms` adds
// the backend's own way from the commit to the socket.
void BM_AppendMessage(benchmark::State &state)
{
    int count = int(state.range(0));
    LiveRoom room(count);
    if (!room.shown) {
        state.SkipWithError("the conversation was not shown whole");
        return;
    }
    hl::bench::PaintWait paint;
    paint.untilPainted(200);
    SocketWake wake;
    qint64 commitToPaintNs = 0;
    for (auto _ : state) {
        room.partnerWrites(count++);
        QElapsedTimer sinceCommit;
        sinceCommit.start();
        wake.arm();
        // Data that came during the insert is waiting already: it counts from here.
        const bool arrived =
            spinUntil([&room, count] { return room.pane->model()->rowCount() == count; }, 10000);
        const bool painted = arrived && paint.untilPainted();
        state.SetIterationTime(double(wake.nsSinceWake(sinceCommit)) / 1e9);
        commitToPaintNs += sinceCommit.nsecsElapsed();
        if (!painted) {
            state.SkipWithError("the new message was not shown");
            return;
        }
    }
    state.counters["commit_to_paint_ms"] =
        benchmark::Counter(double(commitToPaintNs) / 1e6 / double(state.iterations()));
}
BENCHMARK(BM_AppendMessage)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

} // namespace

#include "bench_conversation.moc"
