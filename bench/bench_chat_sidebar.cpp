// The room column of the chat page holding 2,000 rooms of the signed-in user (one in twenty saved):
// one room renamed, the time from the new list of rooms until the change is painted (the event loop
// settled and what the column let go of deleted). The goal is 2 ms.
#include "base/state/provider_container.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/chat_sidebar.h"
#include "paint_wait.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRooms = 2000;

QList<hl::LlmChatModel> manyRooms()
{
    QList<hl::LlmChatModel> rooms;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < kRooms; ++i) {
        hl::LlmChatModel room;
        room.id = QStringLiteral("room-%1").arg(i);
        room.userId = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001");
        room.title = QStringLiteral("장미 정원 대화 %1").arg(i);
        room.createdAt = now.addSecs(-60 * i);
        room.isSave = i % 20 == 0;
        rooms.append(room);
    }
    return rooms;
}

// The rooms' view model with its list set by the benchmark.
class BenchRooms : public hl::LlmChatRoomViewModel
{
public:
    void show(QList<hl::LlmChatModel> rooms) { setData(std::move(rooms)); }

protected:
    QCoro::Task<QList<hl::LlmChatModel>> build() override { co_return manyRooms(); }
};

void BM_RenameOneRoom(benchmark::State &state)
{
    hl::ProviderContainer providers;
    providers.overrideWith(hl::llmChatRoomProvider, [](hl::Ref &) { return std::make_unique<BenchRooms>(); });
    while (!providers.read(hl::llmChatRoomProvider).hasValue())
        QApplication::processEvents();
    QWidget window;
    auto *sidebar = new hl::ChatSidebar(providers, hl::CommandViewModel::create(providers), &window);
    sidebar->resize(250, 900);
    window.resize(250, 900);
    window.show();
    QApplication::processEvents();
    sidebar->repaint();

    auto *rooms = static_cast<BenchRooms *>(providers.notifier(hl::llmChatRoomProvider));
    QList<hl::LlmChatModel> list = manyRooms();
    hl::bench::PaintWait paint;
    int step = 0;
    for (auto _ : state) {
        // A room near the top of the recents, where it is seen.
        hl::LlmChatModel &room = list[1 + step % 12];
        room.title = QStringLiteral("이름 바꾼 대화 %1").arg(step++);
        QElapsedTimer timer;
        timer.start();
        rooms->show(list);
        const bool painted = paint.untilPainted();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!painted) {
            state.SkipWithError("the renamed room was not painted");
            return;
        }
    }
    if (sidebar->recentRooms().size() != kRooms - kRooms / 20)
        state.SkipWithError("the recent rooms were not all listed");
}
BENCHMARK(BM_RenameOneRoom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
