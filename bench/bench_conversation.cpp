// The conversation window's message list, fed the way the live query feeds it: the rows a live list
// holds (kept by primary key and sorted on the creation time, newest first), each change shown as
// the whole list again, read into messages by the repository's reader. Opening: a room of 10,000
// messages delivered, the time from building the conversation until its newest messages are
// painted; the goal is 300 ms. Appending: one message inserted into the live list, the time until
// it is painted, for 1,000 and for 10,000 messages; the goal is 5 ms, whatever the length.
#include "backend/realtime/postgres_change_payload.h"
#include "backend/realtime/stream_list.h"
#include "base/async/signal_stream.h"
#include "base/state/provider_container.h"
#include "features/messages/repo/message_rows_reader.h"
#include "features/messages/view_models/message_view_model.h"
#include "features/messages/views/conversation_pane.h"
#include "features/messages/views/message_list_model.h"
#include "paint_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString room = QStringLiteral("9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d");
const QString viewer = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001");
const QString partner = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000002");

// What the room's live list delivers, one list of rows per emission.
class Deliveries : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void delivered(QJsonArray newestFirst);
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

QJsonArray conversation(hl::backend::StreamList &list, int count, const QDateTime &start)
{
    QJsonArray rows;
    for (int i = count - 1; i >= 0; --i)
        rows.append(messageRow(i, start));
    list.replace(rows);
    return list.visibleRows();
}

// The live list after one insert arrived over realtime.
QJsonArray inserted(hl::backend::StreamList &list, int i, const QDateTime &start)
{
    hl::backend::PostgresChangePayload change;
    change.table = QStringLiteral("messages");
    change.eventType = hl::backend::PostgresChangeEvent::Insert;
    change.newRecord = messageRow(i, start);
    list.apply(change);
    return list.visibleRows();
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

    void deliver(Deliveries &deliveries, const QJsonArray &rows)
    {
        const qsizetype count = rows.size();
        Q_EMIT deliveries.delivered(rows);
        while (!providers.read(hl::messageStreamProvider(room)).hasValue() ||
               providers.read(hl::messageStreamProvider(room)).valueOrNull()->size() != count)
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

void BM_AppendMessage(benchmark::State &state)
{
    Deliveries deliveries;
    Window host(deliveries);
    const QDateTime start = QDateTime::currentDateTime();
    int count = int(state.range(0));
    hl::backend::StreamList list = liveList();
    host.deliver(deliveries, conversation(list, count, start));
    auto *pane = new hl::ConversationPane(host.providers, room, viewer, &host.window);
    pane->resize(host.window.size());
    pane->show();
    hl::bench::PaintWait paint;
    paint.untilPainted();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Q_EMIT deliveries.delivered(inserted(list, count++, start));
        const bool painted = paint.untilPainted();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!painted || pane->model()->rowCount() != count) {
            state.SkipWithError("the new message was not shown");
            return;
        }
    }
}
BENCHMARK(BM_AppendMessage)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

} // namespace

#include "bench_conversation.moc"
