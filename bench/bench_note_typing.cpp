// Typing into a long note (about a million characters: 27,000 lines of mixed formatting with embeds)
// while the recovery copy is written after each pause, on a disk whose syncs take 250 ms (the slow-sync
// shim linked in). The figure is the longest stall of the GUI thread while typing: the longest gap
// between the turns of a 1 ms timer. Goal: at most 16 ms, a frame.
//
// The user types bursts of ten keys 30 ms apart, pausing long enough after each for the recovery
// copy to be written (the session's pause is shortened to 100 ms), then types on. The same typing in
// a plain QTextEdit holding the note's text gives the text layer's own share beside it.
#include "document/document_reader.h"
#include "features/notes/services/note_recovery_store.h"
#include "features/notes/view_models/note_editor_session.h"
#include "slow_sync/slow_sync.h"
#include "support/long_note.h"
#include "support/notes/notes_user.h"
#include "ui/richtext/embed_builder_sets.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kBursts = 4;
constexpr int kKeysPerBurst = 10;
constexpr int kKeyGapMs = 30;
constexpr int kRecoveryPauseMs = 100;
// The shim's wait for each sync (HL_SLOW_SYNC_MS overrides it, 0 for a fast disk).
constexpr int kSyncDelayMs = 250;

// The longest gap between two turns of a 1 ms timer while it lives, less the 1 ms it asks for.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed() - 1'000'000);
            m_clock.restart();
        });
        m_clock.start();
        m_ticks.start();
    }

    double longestMs() const { return double(m_longestNs) / 1e6; }

private:
    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_longestNs = 0;
};

void turnEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Types the bursts into `editor` once per benchmark iteration; the longest stall of them all.
double typeBursts(QWidget &editor, benchmark::State &state)
{
    double longestMs = 0;
    for (auto _ : state) {
        const StallMeter meter;
        for (int burst = 0; burst < kBursts; ++burst) {
            for (int key = 0; key < kKeysPerBurst; ++key) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(&editor, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(&editor, &release);
                turnEventLoop(kKeyGapMs);
            }
            // The pause that writes the recovery copy, and the slow sync under it.
            turnEventLoop(kRecoveryPauseMs + kSyncDelayMs + 100);
        }
        longestMs = std::max(longestMs, meter.longestMs());
    }
    return longestMs;
}

// The same bursts typed into the same note's plain text in a plain QTextEdit, without recovery
// copies: the floor the text layer itself sets, since every key moves each line below the caret.
void BM_TypeIntoLongPlainTextEdit(benchmark::State &state)
{
    const hl::document::NoteDocument note =
        hl::document::readDocument(hl::bench::longNoteContent(QStringLiteral("회의"))).document;
    QTextEdit editor;
    editor.resize(900, 700);
    editor.show();
    editor.setPlainText(note.plainText());
    QTextCursor caret(editor.document());
    caret.setPosition(20);
    editor.setTextCursor(caret);
    turnEventLoop(500);

    state.counters["longest_stall_ms"] = typeBursts(editor, state);
    state.counters["characters"] = double(editor.document()->characterCount());
}

void BM_TypeIntoLongNoteOnSlowDisk(benchmark::State &state)
{
    // Google Benchmark calls this more than once; the user is made once.
    static hl::test::NotesUser user(QStringLiteral("bench"));
    const QTemporaryDir recovery;
    const hl::NoteModel note{.id = QStringLiteral("00000000-0000-4000-8000-000000000001"),
                             .title = QStringLiteral("회의"),
                             .content = hl::bench::longNoteContent(QStringLiteral("회의")),
                             .creatorId = user.id(),
                             .createdAt = QDateTime::currentDateTimeUtc()};
    hl::richtext::RichTextController controller;
    hl::richtext::RichTextEditor editor(&controller, hl::richtext::noteEditorBuilders({}), nullptr);
    editor.resize(900, 700);
    editor.show();
    hl::NoteEditorSession session(user.providers(), user.id(), hl::NoteRecoveryStore(recovery.path()));
    session.setRecoveryDelay(kRecoveryPauseMs);
    int copiesWritten = 0;
    QObject::connect(&session, &hl::NoteEditorSession::recoveryCopyWritten, [&] { ++copiesWritten; });
    session.openNote(controller, note, hl::NoteOpening::Sidebar);
    controller.finishLoading();
    controller.updateSelection(20, 20);
    QApplication::processEvents();
    if (qEnvironmentVariableIsEmpty("HL_SLOW_SYNC_MS"))
        hl_slow_sync_set_delay_ms(kSyncDelayMs);
    const long syncsBefore = hl_slow_sync_count();

    state.counters["longest_stall_ms"] = typeBursts(editor, state);
    state.counters["copies_written"] = copiesWritten;
    state.counters["slowed_syncs"] = double(hl_slow_sync_count() - syncsBefore);
    state.counters["characters"] = double(controller.length());
    if (copiesWritten == 0 || hl_slow_sync_count() == syncsBefore)
        state.SkipWithError("no recovery copy was written through the slowed disk");
}

} // namespace

BENCHMARK(BM_TypeIntoLongNoteOnSlowDisk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypeIntoLongPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);
