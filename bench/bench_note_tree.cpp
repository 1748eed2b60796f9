// The notes page's sidebar with 10,000 notes in 500 folders: from the lists' arrival to a usable tree
// (rows built, the view laid out and painted, a few folders open), and one keystroke of the sidebar
// search over 10,000 readable notes (the filter over the notes read when the panel opened).
#include "features/notes/view_models/note_search_index.h"
#include "features/notes/view_models/note_workspace_state.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// Builds a synthetic workspace of folders and notes and times three things on it: filling and
// painting the tree, one search query, and filling the search index. The same note builder feeds
// the tree and both search benchmarks. Data is made before each loop, and every round reports its
// own clock reading, so building the data and destroying the round's objects stay out of the
// figures.
constexpr int kNotes = 10000;
constexpr int kFolders = 500;

// Notes, parent links and the expanded set all get their folder ids here, so they match.
QString benchFolderId(int i)
{
    return QStringLiteral("folder-%1").arg(i);
}

// About 1 KB of text per note: a heading and a few paragraphs.
hl::NoteModel benchNote(int i)
{
    hl::NoteModel note;
    note.id = QStringLiteral("note-%1").arg(i);
    note.title = QStringLiteral("회의록 %1 — 프로젝트 %2").arg(i).arg(i % 97);
    QJsonArray content;
    content.append(QJsonObject{{QStringLiteral("insert"), note.title}});
    content.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                               {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("header"), 1}}}});
    for (int p = 0; p < 6; ++p) {
        // The item number keeps notes apart: note 3 has items 21 to 26, note 4 starts at 28.
        const QString paragraph =
            QStringLiteral("팀 %1의 일정과 예산을 검토했고, 다음 주까지 담당자 %2가 초안을 정리하기로 했다. "
                           "Budget review item %3 stays open until the vendor answers.\n")
                .arg(i % 37)
                .arg(p)
                .arg(i * 7 + p);
        QJsonObject operation;
        operation.insert(QStringLiteral("insert"), paragraph);
        content.append(operation);
    }
    note.content = content;
    note.creatorId = QStringLiteral("user");
    // One in ten at the root, the others spread over the folders.
    if (i % 10 != 0)
        note.folderId = benchFolderId(i % kFolders);
    note.createdAt = QDateTime::currentDateTime().addSecs(i);
    return note;
}

hl::NoteWorkspaceState benchWorkspace()
{
    hl::NoteWorkspaceState state;
    // Root folders 0 to 49 come before their children, and no child is a parent: folder 137 goes
    // under 37, so folders nest two deep.
    for (int i = 0; i < kFolders; ++i) {
        hl::FolderModel folder;
        folder.id = benchFolderId(i);
        folder.folderName = QStringLiteral("폴더 %1").arg(i);
        // Fifty root folders, each holding nine more.
        if (i >= 50)
            folder.parentId = benchFolderId(i % 50);
        state.folders.append(folder);
    }
    // The 9,000 notes not at the root land only in the 450 folders whose number does not end in 0,
    // twenty in each. Folder 0 therefore holds nine subfolders and no notes.
    for (int i = 0; i < kNotes; ++i)
        state.notes.append(benchNote(i));
    for (int i = 0; i < 5; ++i)
        state.expandedFolders.insert(benchFolderId(i));
    return state;
}

void BM_TreeFromArrival(benchmark::State &state)
{
    const hl::NoteWorkspaceState arrived = benchWorkspace();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        hl::NoteTreeView view;
        hl::NoteTreeModel model;
        view.setModel(&model);
        view.resize(300, 900);
        model.show(arrived);
        // The indexes come from the model, so it must be filled before folders can be opened.
        for (const QString &id : arrived.expandedFolders)
            view.setExpanded(model.folderIndex(id), true);
        view.show();
        QApplication::processEvents();
        // Paints at once, so the paint falls inside the measured time.
        view.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // 1,000 root notes plus 50 root folders make 1,050 top rows.
        if (model.rowCount() != kNotes / 10 + 50)
            state.SkipWithError("the root rows are not all there");
    }
}
BENCHMARK(BM_TreeFromArrival)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchKeystroke(benchmark::State &state)
{
    QList<hl::NoteModel> readable;
    for (int i = 0; i < kNotes; ++i)
        readable.append(benchNote(i));
    hl::NoteSearchIndex index;
    index.reset(readable);
    // From text in every note, through "회의록 99" in 111 titles (99, 990 to 999, 9900 to 9999), to
    // words in none. Sixty rounds run each query ten times.
    const QStringList steps{QStringLiteral("예"), QStringLiteral("예산"), QStringLiteral("vendor"),
                            QStringLiteral("프로젝트 4"), QStringLiteral("회의록 99"), QStringLiteral("없는 말")};
    qsizetype step = 0;
    for (auto _ : state) {
        const QString query = steps.at(step++ % steps.size());
        QElapsedTimer timer;
        timer.start();
        const QList<hl::NoteModel> found = index.match(query);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// A new index each round, so every reset starts from an empty one.
void BM_SearchIndexOnOpening(benchmark::State &state)
{
    QList<hl::NoteModel> readable;
    for (int i = 0; i < kNotes; ++i)
        readable.append(benchNote(i));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        hl::NoteSearchIndex index;
        index.reset(readable);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_SearchIndexOnOpening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
