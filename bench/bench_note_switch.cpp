// Switching the open note between two long notes (about a million characters each: 27,000 lines of mixed
// formatting with embeds) in the notes session, the way the sidebar does it: the save moment before the
// switch (the note is unchanged, so it only compares) and the load of the other note, against the local
// backend. Budget: 50 ms per switch. The editor is shown, so the first screen of the note is painted
// before the clock stops; the rest of a long note loads on a worker thread, and is all in (outside the
// clock) before the next switch, as when the user has read the note.
#include "document/document_reader.h"
#include "features/notes/services/note_recovery_store.h"
#include "features/notes/view_models/note_editor_session.h"
#include "support/long_note.h"
#include "support/notes/notes_user.h"
#include "ui/richtext/embed_builder_sets.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

hl::NoteModel longNote(const hl::test::NotesUser &user, const QString &topic)
{
    return hl::NoteModel{.id = QStringLiteral("00000000-0000-4000-8000-00000000000") + topic.right(1),
                         .title = topic,
                         .content = hl::bench::longNoteContent(topic),
                         .creatorId = user.id(),
                         .createdAt = QDateTime::currentDateTimeUtc()};
}

void BM_SwitchBetweenLongNotes(benchmark::State &state)
{
    // Google Benchmark calls this more than once; the user is made once.
    static hl::test::NotesUser user(QStringLiteral("bench"));
    const QTemporaryDir recovery;
    const hl::NoteModel notes[2] = {longNote(user, QStringLiteral("회의 1")),
                                    longNote(user, QStringLiteral("회의 2"))};
    hl::richtext::RichTextController controller;
    hl::richtext::RichTextEditor editor(&controller, hl::richtext::noteEditorBuilders({}), nullptr);
    editor.resize(900, 700);
    editor.show();
    hl::NoteEditorSession session(user.providers(), user.id(), hl::NoteRecoveryStore(recovery.path()));
    session.openNote(controller, notes[0], hl::NoteOpening::Sidebar);
    controller.finishLoading();
    QApplication::processEvents();
    int next = 1;
    for (auto _ : state) {
        // The user has read the open note: all of it is in.
        state.PauseTiming();
        controller.finishLoading();
        QApplication::processEvents();
        state.ResumeTiming();
        // The save moment: unchanged, so it finishes without a request.
        auto save = session.saveNote();
        session.openNote(controller, notes[next], hl::NoteOpening::Sidebar);
        editor.repaint();
        next = 1 - next;
    }
    state.counters["characters"] = double(controller.length());
}

// The part of a switch that reads the stored content into a document, for comparison.
void BM_ReadLongNoteContent(benchmark::State &state)
{
    const QJsonArray content = hl::bench::longNoteContent(QStringLiteral("회의 1"));
    for (auto _ : state)
        benchmark::DoNotOptimize(hl::document::readDocument(content));
}

} // namespace

BENCHMARK(BM_SwitchBetweenLongNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLongNoteContent)->Unit(benchmark::kMillisecond);
