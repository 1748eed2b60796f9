/*
 * Keeps the workspace's canvas list and selection in step with the stored canvases while the user
 * creates, renames, deletes and edits them. New, renamed and edited canvases show in the list
 * before the backend is asked; a failed creation or rename is taken back, whereas a failed edit
 * stays. A deleted one leaves the list only once the backend call has succeeded. The list can
 * change during each await, so entries are found again by their local key afterwards instead of by
 * an index taken earlier.
 */
#include "features/notes/view_models/note_workspace_view_model.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "base/state/ref.h"
#include "features/canvas/view_models/canvas_view_model.h"

#include <QDateTime>

namespace hl {

namespace {

// Searches by local key because a new canvas has no id until its row is made. Gives -1 when the
// canvas has left the list, which callers must check before indexing.
int workspaceCanvasIndex(const QList<CanvasModel> &canvases, const QString &key)
{
    for (int i = 0; i < canvases.size(); ++i)
        if (canvases[i].localKey == key)
            return i;
    return -1;
}

} // namespace

QCoro::Task<void> NoteWorkspaceViewModel::createCanvas(QString title)
{
    const auto guard = keepAlive();
    // Comes first so that a save that throws stops here, before the list or the selection has
    // changed.
    co_await saveOpenNote();
    CanvasModel canvas;
    canvas.title = title;
    try {
        canvas.creatorId = co_await userId();
    } catch (...) {
        fail(QStringLiteral("❌ Error saving canvas to Supabase: "), std::current_exception());
    }
    // The canvas is shown before its row exists. With two canvases in the list the new one gets
    // index 2, and the note, graph and PDF selections are cleared so that nothing competes with it
    // for the main area.
    update([&](NoteWorkspaceState &state) {
        state.canvases.append(canvas);
        state.selectedCanvasIndex = int(state.canvases.size()) - 1;
        state.selectedNoteIndex = -1;
        state.isGraphView = false;
        state.showPdfViewer = false;
    });
    co_await saveNewCanvas(canvas);
}

QCoro::Task<void> NoteWorkspaceViewModel::saveNewCanvas(CanvasModel canvas)
{
    QString id;
    try {
        CanvasViewModel *canvases = ref().notifier(canvasProvider);
        id = co_await canvases->createCanvas(canvas);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // No row was made: the canvas leaves the list rather than stand there unsaved.
        update([&](NoteWorkspaceState &state) {
            const int index = workspaceCanvasIndex(state.canvases, canvas.localKey);
            if (index < 0)
                return;
            // Removing an entry moves the later ones down, so the selection must follow: with
            // index 1 removed, a selected 3 becomes 2, a selected 0 stays, and a selected 1
            // becomes -1, no canvas.
            state.canvases.removeAt(index);
            if (state.selectedCanvasIndex == index)
                state.selectedCanvasIndex = -1;
            else if (state.selectedCanvasIndex > index)
                --state.selectedCanvasIndex;
        });
        fail(QStringLiteral("❌ Error saving canvas to Supabase: "), error);
    }
    printLine(QStringLiteral("✅ 새 캔버스 생성 성공 - 새 ID: ") + id);
    // Only the id is filled in, and only where it is still missing, so edits made to the entry
    // while the row was being created are kept.
    update([&](NoteWorkspaceState &state) {
        const int index = workspaceCanvasIndex(state.canvases, canvas.localKey);
        if (index >= 0 && !state.canvases[index].id)
            state.canvases[index].id = id;
    });
}

QCoro::Task<void> NoteWorkspaceViewModel::renameCanvas(int index, QString title)
{
    const auto guard = keepAlive();
    const NoteWorkspaceState before = current();
    if (index < 0 || index >= before.canvases.size()) {
        printWarning(QStringLiteral("Invalid canvas index for rename: %1").arg(index));
        co_return;
    }
    // Trimming comes first, so a title of spaces counts as empty and outer spaces do not count
    // towards the limit. A title of exactly maxCanvasTitleLength passes. Both checks throw before
    // anything has changed.
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        throw AppException(QStringLiteral("다이어그램 이름을 입력해주세요"));
    if (trimmed.size() > maxCanvasTitleLength)
        throw AppException(QStringLiteral("다이어그램 이름은 %1자까지 쓸 수 있습니다").arg(maxCanvasTitleLength));
    const CanvasModel original = before.canvases[index];
    if (trimmed == original.title)
        co_return;
    CanvasModel::Changes changes;
    changes.title = trimmed;
    changes.updatedAt = QDateTime::currentDateTime();
    const CanvasModel renamed = original.copyWith(changes);
    // Builds a state change that sets the title alone, so other edits made to the entry during the
    // await survive. It is used twice: with `renamed` to show the new name at once, and with
    // `original` to bring the old one back. The change refers to `original` by reference and must
    // not outlive this call.
    const auto put = [&original](const CanvasModel &canvas) {
        return [&original, canvas](NoteWorkspaceState &state) {
            const int now = workspaceCanvasIndex(state.canvases, original.localKey);
            if (now >= 0)
                state.canvases[now].title = canvas.title;
        };
    };
    update(put(renamed));
    try {
        CanvasViewModel *canvases = ref().notifier(canvasProvider);
        co_await canvases->updateCanvas(renamed);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        update(put(original));
        fail(QStringLiteral("캔버스 이름 변경 중 오류: "), error);
    }
}

QCoro::Task<void> NoteWorkspaceViewModel::deleteCanvas(int index)
{
    const auto guard = keepAlive();
    const NoteWorkspaceState before = current();
    if (index < 0 || index >= before.canvases.size()) {
        printWarning(QStringLiteral("Invalid canvas index for deletion: %1").arg(index));
        co_return;
    }
    const CanvasModel canvas = before.canvases[index];
    if (m_deletingCanvases.contains(canvas.localKey))
        co_return;
    // Blocks a second deletion of the same canvas while the first one is awaiting. Both the
    // failure and the success path must take the key out again, or later attempts would return
    // without doing anything.
    m_deletingCanvases.insert(canvas.localKey);
    const bool wasShown = before.selectedCanvasIndex == index;
    // The shown canvas leaves the main area before its row goes, and is not saved on its way out.
    if (wasShown)
        update([](NoteWorkspaceState &state) { state.selectedCanvasIndex = -1; });
    try {
        // A canvas without an id has no row known here, so it is only taken out of the list.
        if (canvas.id) {
            CanvasViewModel *canvases = ref().notifier(canvasProvider);
            co_await canvases->deleteCanvas(*canvas.id);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        m_deletingCanvases.remove(canvas.localKey);
        if (wasShown)
            update([&](NoteWorkspaceState &state) {
                // The canvas is shown again only if the main area is still empty; a note, canvas,
                // graph or PDF opened during the await keeps its place.
                if (state.selectedCanvasIndex < 0 && state.selectedNoteIndex < 0 && !state.isGraphView &&
                    !state.showPdfViewer)
                    state.selectedCanvasIndex = workspaceCanvasIndex(state.canvases, canvas.localKey);
            });
        // The removal below relies on fail() leaving by an exception; if it returned, a canvas
        // whose deletion failed would still vanish from the list.
        fail(QStringLiteral("캔버스 삭제 중 오류: "), error);
    }
    m_deletingCanvases.remove(canvas.localKey);
    update([&](NoteWorkspaceState &state) {
        const int now = workspaceCanvasIndex(state.canvases, canvas.localKey);
        if (now < 0)
            return;
        state.canvases.removeAt(now);
        // Although the selection was cleared before the await, the user may have picked this
        // canvas again since, so both cases are handled.
        if (state.selectedCanvasIndex == now)
            state.selectedCanvasIndex = -1;
        else if (state.selectedCanvasIndex > now)
            --state.selectedCanvasIndex;
    });
}

QCoro::Task<void> NoteWorkspaceViewModel::updateCanvas(CanvasModel canvas)
{
    const auto guard = keepAlive();
    update([&](NoteWorkspaceState &state) {
        // Matches by id or by local key, whichever fits first. The test of canvas.id matters: two
        // canvases that both lack an id would otherwise compare as equal, and the edit would land
        // on the wrong entry.
        int index = -1;
        for (int i = 0; i < state.canvases.size() && index < 0; ++i)
            if ((canvas.id && state.canvases[i].id == canvas.id) || state.canvases[i].localKey == canvas.localKey)
                index = i;
        if (index < 0) {
            state.canvases.append(canvas);
            printLine(QStringLiteral("➕ 새 캔버스 추가됨"));
            return;
        }
        // A change reported while the row was being made carries no id yet; the list's entry has it.
        if (!canvas.id)
            canvas.id = state.canvases[index].id;
        // The whole entry is replaced, so the caller has to pass a complete canvas and not just
        // the changed fields.
        state.canvases[index] = canvas;
    });
    try {
        // Saves of one canvas (by its local key) run one after the other, and once its row exists
        // they update it: a change that arrives during creation never makes a second row.
        CanvasViewModel *canvases = ref().notifier(canvasProvider);
        const QString id = co_await canvases->updateCanvas(canvas);
        // Another change may have replaced the entry during the await, so the id alone is added
        // and the newer content stays.
        update([&](NoteWorkspaceState &state) {
            const int index = workspaceCanvasIndex(state.canvases, canvas.localKey);
            if (index >= 0 && !state.canvases[index].id)
                state.canvases[index].id = id;
        });
    } catch (...) {
        // The edit is left in the list when the save fails, so the user's work stays on screen.
        fail(QStringLiteral("❌ Error saving canvas to Supabase: "), std::current_exception());
    }
}

} // namespace hl
