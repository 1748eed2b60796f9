// The keyword note search over 10,000 readable notes, when the keyword is found nowhere and every
// note is loaded and filtered: the whole search through the local backend, and the local ranking on
// its own (the part that runs on the UI thread).
#include "backend/rest/all_rows.h"
#include "backend/rest/condition.h"
#include "backend/supabase_client.h"
#include "document/similarity/text_similarity.h"
#include "event_loop_wait.h"
#include "features/notes/repo/counted_likes.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/repo/note_search_ranking.h"
#include "support/backend/local_backend.h"
#include "support/notes/notes_user.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int noteCount = 10000;
const QString keyword = QStringLiteral("zeppelin");
const QString question = QStringLiteral("where did I write about the zeppelin trip budget");

// One user owning half of the notes; the other half are another user's shared notes.
hl::test::NotesUser &reader()
{
    static std::unique_ptr<hl::test::NotesUser> user = [] {
        auto &backend = hl::test::LocalBackend::instance();
        backend.reset();
        auto me = std::make_unique<hl::test::NotesUser>(QStringLiteral("reader"));
        hl::test::NotesUser other(QStringLiteral("writer"));
        backend.sql(QStringLiteral(
                        "insert into public.notes (title, content, creator_id, is_shared) "
                        "select 'Meeting notes ' || i, jsonb_build_array("
                        "  jsonb_build_object('insert', 'Agenda for week ' || i || chr(10)),"
                        "  jsonb_build_object('insert', repeat('budget travel plan item ', 20) || chr(10))),"
                        "  case when i % 2 = 0 then $1::uuid else $2::uuid end, i % 2 = 1 "
                        "from generate_series(1, %1) i")
                        .arg(noteCount),
                    {me->id(), other.id()});
        backend.sql(QStringLiteral("analyze public.notes"));
        return me;
    }();
    return *user;
}

// Every note the reader may read, as the notes repository reads them: own or shared, in creation
// order, page by page under the server's row cap.
QCoro::Task<QJsonArray> readableNoteRows(hl::test::NotesUser &me)
{
    const QList<hl::backend::Condition> ownOrShared{
        hl::backend::Condition::eq(QStringLiteral("creator_id"), me.id()),
        hl::backend::Condition::eq(QStringLiteral("is_shared"), true)};
    hl::backend::RestQuery query =
        me.client().from(QStringLiteral("notes")).select(hl::notesWithLikesColumns());
    query.orFilter(ownOrShared)
        .order(QStringLiteral("created_at"), hl::backend::OrderOptions{.ascending = true})
        .order(QStringLiteral("id"));
    return hl::backend::readAllRows(query);
}

// Runs `work` per iteration and reports the longest time the event loop went without turning: what a
// user would see as a frozen window.
template<typename Work>
void measureStalls(benchmark::State &state, Work work)
{
    QElapsedTimer sinceTurn;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTurn.restart()); });
    for (auto _ : state) {
        sinceTurn.start();
        ticker.start();
        work();
        ticker.stop();
    }
    state.counters["longest_stall_ms"] = double(longestStall);
}

void BM_SearchNotes_LoadEverything(benchmark::State &state)
{
    hl::test::NotesUser &me = reader();
    measureStalls(state, [&] {
        benchmark::DoNotOptimize(
            hl::bench::finishInEventLoop(me.repository().searchNotes(keyword, question, me.id()), 120000));
    });
}
BENCHMARK(BM_SearchNotes_LoadEverything)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// The search's first two requests, answered by the database in one round trip (nothing matches).
void BM_MatchingNotes(benchmark::State &state)
{
    hl::test::NotesUser &me = reader();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            hl::bench::finishInEventLoop(me.repository().notesMatchingSearch(keyword, me.id()), 120000));
}
BENCHMARK(BM_MatchingNotes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The last resort: the notes the ranking would keep, decided by the database (none here).
void BM_KeptNotes(benchmark::State &state)
{
    hl::test::NotesUser &me = reader();
    for (auto _ : state) {
        benchmark::DoNotOptimize(hl::bench::finishInEventLoop(
            me.repository().notesKeptBySearch(keyword, question, me.id()), 120000));
    }
}
BENCHMARK(BM_KeptNotes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Every readable note read alone, page by page: the part of the stall the search cannot move.
void BM_LoadAllReadableNotes(benchmark::State &state)
{
    hl::test::NotesUser &me = reader();
    qsizetype loaded = 0;
    measureStalls(state, [&] { loaded = hl::bench::finishInEventLoop(readableNoteRows(me), 120000).size(); });
    if (loaded != noteCount)
        state.SkipWithError("the notes were not all read");
}
BENCHMARK(BM_LoadAllReadableNotes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// The filter and scoring over every readable note (a worker thread is busy for this long).
void BM_RankAllReadableNotes(benchmark::State &state)
{
    hl::test::NotesUser &me = reader();
    const QJsonArray rows = hl::bench::finishInEventLoop(readableNoteRows(me), 120000);
    if (rows.size() != noteCount) {
        state.SkipWithError("the notes were not all readable");
        return;
    }
    const hl::TextSimilarity similarity;
    for (auto _ : state) {
        const hl::NoteSearchRanking ranking(keyword, question, similarity);
        benchmark::DoNotOptimize(ranking.rank(rows));
    }
}
BENCHMARK(BM_RankAllReadableNotes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same when the question's words are in every note: each note is kept and scored.
void BM_RankAndScoreAllReadableNotes(benchmark::State &state)
{
    hl::test::NotesUser &me = reader();
    const QJsonArray rows = hl::bench::finishInEventLoop(readableNoteRows(me), 120000);
    const hl::TextSimilarity similarity;
    const QString everywhere = QStringLiteral("Budget plan for the Meeting");
    qsizetype kept = 0;
    for (auto _ : state) {
        const hl::NoteSearchRanking ranking(keyword, everywhere, similarity);
        kept = ranking.rank(rows).keptCount;
    }
    if (kept != noteCount)
        state.SkipWithError("not every note was kept");
}
BENCHMARK(BM_RankAndScoreAllReadableNotes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the search asks of each kept row beyond its title and text: that it reads as a note.
void BM_CheckEveryReadableNote(benchmark::State &state)
{
    hl::test::NotesUser &me = reader();
    const QJsonArray rows = hl::bench::finishInEventLoop(readableNoteRows(me), 120000);
    for (auto _ : state) {
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            hl::NoteModel::checkJsonWithLikes(row, hl::countedLikes(row));
        }
    }
}
BENCHMARK(BM_CheckEveryReadableNote)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
