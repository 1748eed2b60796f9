/*
 * Carries out the changes to the sidebar tree: creating, renaming, moving and deleting its items.
 * Creation and deletion write to storage first and then add or remove the item in the state;
 * rename and the moves change the state first and put the old value back if the write fails. A
 * failed write goes through fail(), which rethrows, so nothing after it in the method runs. Items
 * are looked up again inside update(), because a co_await lets other code change the lists and
 * shift positions.
 */
#include "features/notes/view_models/note_workspace_view_model.h"

#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/canvas/view_models/canvas_view_model.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/repo/note_tree_repository.h"
#include "features/notes/services/note_image_storage.h"
#include "features/notes/view_models/folder_tree_rules.h"
#include "features/notes/view_models/pdf_view_model.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace hl {

namespace {

// The PDF view model the tree deletes and moves PDF files through; uploads have their own.
const QString treePdfActions = QStringLiteral("notes-tree");

// The document is two inserts: the title text, then a newline carrying the header attribute. In
// this format a line's formatting belongs to the newline that ends it, so the heading level sits
// there and not on the title.
QJsonArray newNoteDocument()
{
    const QJsonObject heading{{QStringLiteral("header"), 1}};
    return QJsonArray{QJsonObject{{QStringLiteral("insert"), NoteWorkspaceViewModel::newNoteTitle}},
                      QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                                  {QStringLiteral("attributes"), heading}}};
}

// A missing key, a JSON null and a non-string value all read as no folder, so movePdf() can
// compare the result directly with its target.
std::optional<QString> pdfFolderOf(const QJsonObject &row)
{
    const QJsonValue folder = row.value(QStringLiteral("folder_id"));
    return folder.isString() ? std::optional<QString>(folder.toString()) : std::nullopt;
}

// Writes an explicit JSON null for the top level instead of removing the key; pdfFolderOf() reads
// it back as no folder.
void setPdfFolder(QJsonObject &row, const std::optional<QString> &folderId)
{
    row.insert(QStringLiteral("folder_id"), folderId ? QJsonValue(*folderId) : QJsonValue(QJsonValue::Null));
}

// Canvases are found by localKey because the id may still be empty while the row is being made.
// The -1 for no match doubles as the state's value for nothing selected.
int canvasIndexByKey(const QList<CanvasModel> &canvases, const QString &key)
{
    for (int i = 0; i < canvases.size(); ++i)
        if (canvases[i].localKey == key)
            return i;
    return -1;
}

// The notes read again by a list take the texts the page read before: the open note's whole entry
// (its editor holds that text), any other one's where its version did not change.
void keepReadTexts(QList<NoteModel> &listed, const QList<NoteModel> &before,
                   const std::optional<QString> &openId)
{
    // Holds pointers into `before`, so that list must stay unchanged until the loop below is done.
    QHash<QString, const NoteModel *> read;
    for (const NoteModel &note : before)
        if (note.id && note.contentRead)
            read.insert(*note.id, &note);
    for (NoteModel &note : listed) {
        const NoteModel *earlier = note.id ? read.value(*note.id) : nullptr;
        if (!earlier)
            continue;
        if (note.id == openId) {
            // Takes the earlier title, folder and updatedAt too, even if the stored note is newer,
            // so the entry stays in step with the editor.
            note = *earlier;
        } else if (note.updatedAt == earlier->updatedAt) {
            // Only the text is carried over; title and folder stay as just fetched. A note changed
            // elsewhere has another updatedAt and keeps its fetched entry.
            note.content = earlier->content;
            note.contentRead = true;
        }
    }
}

CanvasModel canvasInFolder(const CanvasModel &canvas, const std::optional<QString> &folderId)
{
    CanvasModel::Changes changes;
    changes.folderId = folderId; // an empty optional inside clears the folder
    return canvas.copyWith(changes);
}

} // namespace

// ---- Notes and folders ----

QCoro::Task<void> NoteWorkspaceViewModel::createNote()
{
    const auto guard = keepAlive();
    // The row is inserted before the list changes, so a failed insert adds nothing to the sidebar
    // and the appended note already has its id.
    NoteModel note;
    note.title = newNoteTitle;
    note.content = newNoteDocument();
    note.createdAt = QDateTime::currentDateTime();
    try {
        const std::shared_ptr<NoteRepository> notes = ref().read(noteRepository);
        note.creatorId = co_await userId();
        note.id = co_await notes->insertNote(note);
    } catch (...) {
        fail(QStringLiteral("Error creating note: "), std::current_exception());
    }
    int index = -1;
    update([&](NoteWorkspaceState &state) {
        state.notes.append(note);
        // With 4 notes before, the size is now 5 and the new note's index 4.
        index = int(state.notes.size()) - 1;
    });
    co_await selectNote(index);
}

// Reads the note's text if needed, deletes the row, starts the removal of its pictures and takes
// the note out of the state. An unknown id is ignored. A failed text read stops the deletion too,
// since the text cannot be read once the row is gone.
QCoro::Task<void> NoteWorkspaceViewModel::deleteNote(QString noteId)
{
    const auto guard = keepAlive();
    const int deletedIndex = current().noteIndexOf(noteId);
    if (deletedIndex < 0)
        co_return;
    QJsonArray deletedContent = current().notes[deletedIndex].content;
    const bool contentRead = current().notes[deletedIndex].contentRead;
    try {
        // The pictures to remove afterwards are found in the note's text.
        if (!contentRead)
            deletedContent = (co_await ref().read(noteRepository)->fetchNoteText(noteId)).content;
        const std::shared_ptr<NoteTreeRepository> tree = ref().read(noteTreeRepository);
        const QString user = co_await userId();
        const QList<QString> ids{noteId};
        co_await tree->deleteNotes(ids, user);
    } catch (...) {
        fail(QStringLiteral("Error deleting note: "), std::current_exception());
    }
    // Only once the row is gone: a picture another note still shows stays, and a failed removal
    // leaves an unused object rather than a broken picture.
    const std::shared_ptr<NoteImageStorage> images = ref().read(noteImageStorage);
    // Not awaited: the note leaves the list without waiting for the pictures, and an error there
    // does not turn the deletion into a failure.
    spawn(images->removeImagesOfDeletedNote(deletedContent, noteId), QStringLiteral("Error removing note images: "));
    forgetNote(noteId);
}

// Changes only the state, not storage. The selection is an index and has to follow the removal:
// with note 5 selected, removing 2 makes it 4, removing 5 makes it -1, and removing 7 leaves it at
// 5.
void NoteWorkspaceViewModel::forgetNote(const QString &noteId)
{
    // Checked ahead of update(), which publishes a new state even when the change does nothing.
    if (current().noteIndexOf(noteId) < 0)
        return;
    update([&](NoteWorkspaceState &state) {
        const int index = state.noteIndexOf(noteId);
        if (index < 0)
            return;
        state.notes.removeAt(index);
        if (state.selectedNoteIndex == index)
            state.selectedNoteIndex = -1;
        else if (state.selectedNoteIndex > index)
            --state.selectedNoteIndex;
    });
}

// Swaps in a newer copy at the same position, so the selected index stays right. A note without an
// id or not in the list is ignored, not added.
void NoteWorkspaceViewModel::replaceNote(const NoteModel &note)
{
    if (!note.id || current().noteIndexOf(*note.id) < 0)
        return;
    update([&](NoteWorkspaceState &state) {
        const int index = state.noteIndexOf(*note.id);
        if (index >= 0)
            state.notes[index] = note;
    });
}

QCoro::Task<void> NoteWorkspaceViewModel::createFolder(QString name, std::optional<QString> parentId)
{
    const auto guard = keepAlive();
    FolderModel folder;
    folder.folderName = name;
    folder.createdAt = QDateTime::currentDateTime();
    folder.parentId = parentId;
    try {
        const std::shared_ptr<NoteRepository> notes = ref().read(noteRepository);
        folder.creatorId = co_await userId();
        folder.id = co_await notes->insertFolder(folder);
    } catch (...) {
        fail(QStringLiteral("Error creating folder: "), std::current_exception());
    }
    update([&](NoteWorkspaceState &state) {
        state.folders.append(folder);
        // Opens the parent in the tree so that the new child is visible; a top-level folder has no
        // parent to open.
        if (parentId)
            state.expandedFolders.insert(*parentId);
    });
}

// Shows the new name at once and writes it afterwards; a failed write brings oldName back. An
// unknown folder id is ignored.
QCoro::Task<void> NoteWorkspaceViewModel::renameFolder(QString folderId, QString name)
{
    const auto guard = keepAlive();
    const NoteWorkspaceState before = current();
    const int index = before.folderIndexOf(folderId);
    if (index < 0)
        co_return;
    const QString oldName = before.folders[index].folderName;
    // Builds the change for either name. The folder is looked up on each run, as the list may have
    // been reloaded during the write. Holding folderId by reference works because it lives in the
    // coroutine's frame and update() runs the change before returning.
    const auto rename = [&](const QString &to) {
        return [&folderId, to](NoteWorkspaceState &state) {
            const int now = state.folderIndexOf(folderId);
            if (now >= 0)
                state.folders[now].folderName = to;
        };
    };
    update(rename(name));
    try {
        const std::shared_ptr<NoteTreeRepository> tree = ref().read(noteTreeRepository);
        const QString user = co_await userId();
        co_await tree->renameFolder(folderId, name, user);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        update(rename(oldName));
        fail(QStringLiteral("Error renaming folder: "), error);
    }
}

// Counts from the lists as loaded, without asking storage. Items in nested folders count too.
NoteWorkspaceViewModel::FolderContents NoteWorkspaceViewModel::contentsOf(const QString &folderId) const
{
    const NoteWorkspaceState state = current();
    const QSet<QString> subtree = folderSubtree(state.folders, folderId);
    FolderContents contents;
    // The folder itself is in the subtree, hence the minus one: a folder with two subfolders gives
    // a set of 3 and a count of 2.
    contents.folders = int(subtree.size()) - 1;
    for (const NoteModel &note : state.notes)
        contents.notes += note.folderId && subtree.contains(*note.folderId) ? 1 : 0;
    for (const CanvasModel &canvas : state.canvases)
        contents.canvases += canvas.folderId && subtree.contains(*canvas.folderId) ? 1 : 0;
    for (const QJsonObject &row : state.pdfDocuments) {
        const std::optional<QString> folder = pdfFolderOf(row);
        contents.pdfs += folder && subtree.contains(*folder) ? 1 : 0;
    }
    return contents;
}

// Works from the lists as they are on entry, so the caller reloads them first. It takes nothing
// out of the state and lets errors through; deleteFolder() handles both.
QCoro::Task<void> NoteWorkspaceViewModel::deleteFolderContents(QString folderId, QString userId)
{
    const NoteWorkspaceState state = current();
    const QList<QString> folders = foldersInnermostFirst(state.folders, folderId);
    const QSet<QString> subtree(folders.begin(), folders.end());
    QList<QString> canvasIds;
    for (const CanvasModel &canvas : state.canvases)
        if (canvas.id && canvas.folderId && subtree.contains(*canvas.folderId))
            canvasIds.append(*canvas.id);
    QList<QString> pdfIds;
    for (const QJsonObject &row : state.pdfDocuments) {
        const std::optional<QString> folder = pdfFolderOf(row);
        if (folder && subtree.contains(*folder))
            pdfIds.append(row.value(QStringLiteral("id")).toString());
    }

    const std::shared_ptr<NoteTreeRepository> tree = ref().read(noteTreeRepository);
    CanvasViewModel *canvases = ref().notifier(canvasProvider);
    PdfViewModel *pdfs = ref().notifier(pdfViewModelProvider(treePdfActions));
    // Contents first, folders innermost first: whatever a failure part-way leaves still sits in a
    // folder that exists.
    co_await tree->deleteNotesInFolders(folders, userId);
    for (const QString &id : std::as_const(canvasIds))
        co_await canvases->deleteCanvas(id);
    // deletePdf() reports failure by returning false. Throwing stops the work before the folders
    // are deleted, so the remaining files keep theirs.
    for (const QString &id : std::as_const(pdfIds))
        if (!co_await pdfs->deletePdf(id))
            throw AppException(QStringLiteral("문서 삭제 중 오류가 발생했습니다"));
    // For a folder A holding B holding C, the order is C, B, A.
    for (const QString &id : folders)
        co_await tree->deleteFolder(id, userId);
}

// Reloads the lists, deletes the folder with its contents, then drops the whole subtree from the
// state. After a failure it reads the tree again and reports the deletion's error.
QCoro::Task<void> NoteWorkspaceViewModel::deleteFolder(QString folderId)
{
    const auto guard = keepAlive();
    if (current().folderIndexOf(folderId) < 0)
        co_return;
    // Carried out of the catch block because C++ does not allow co_await inside a handler, and the
    // reload below needs it.
    std::exception_ptr failure;
    try {
        // What sits in the folder now, also what another window added since the page loaded.
        co_await reloadFolders();
        co_await reloadCanvases();
        co_await reloadPdfs();
        const QString user = co_await userId();
        co_await deleteFolderContents(folderId, user);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Some rows may be gone already: the tree shows what is stored now.
        try {
            const std::shared_ptr<NoteRepository> notes = ref().read(noteRepository);
            const QString user = co_await userId();
            QList<NoteModel> stored = co_await notes->fetchMyNoteList(user);
            update([&](NoteWorkspaceState &state) {
                // The fresh list may differ in order and length, so the open note is remembered by
                // id and its index looked up after the swap. If its row was deleted, the lookup
                // gives -1 and no note is selected.
                const NoteModel *open = state.selectedNote();
                const std::optional<QString> openId = open ? open->id : std::nullopt;
                keepReadTexts(stored, state.notes, openId);
                state.notes = std::move(stored);
                state.selectedNoteIndex = openId ? state.noteIndexOf(*openId) : -1;
            });
            co_await reloadFolders();
            co_await reloadCanvases();
            co_await reloadPdfs();
        } catch (...) {
            // The deletion's own failure is what the user is told, just below.
            printWarning(QStringLiteral("Error reloading the tree: ") + errorText(std::current_exception()));
        }
        fail(QStringLiteral("Error deleting folder and its notes: "), failure);
    }
    update([&](NoteWorkspaceState &state) {
        // Worked out before the removals, since the parent links that define the subtree disappear
        // with the folders.
        const QSet<QString> subtree = folderSubtree(state.folders, folderId);
        const auto inSubtree = [&](const std::optional<QString> &folder) {
            return folder && subtree.contains(*folder);
        };
        // Indexes go wrong when the lists shrink, so the open note and canvas are remembered by id
        // and localKey and looked up afterwards. With notes 1 and 2 of 0 to 4 in the folder and 4
        // open, the open note ends at index 2. An item inside the subtree ends as -1.
        const NoteModel *open = state.selectedNote();
        const std::optional<QString> openId = open && !inSubtree(open->folderId) ? open->id : std::nullopt;
        const CanvasModel *shown = state.selectedCanvas();
        const QString shownKey = shown && !inSubtree(shown->folderId) ? shown->localKey : QString();
        state.notes.removeIf([&](const NoteModel &note) { return inSubtree(note.folderId); });
        state.canvases.removeIf([&](const CanvasModel &canvas) { return inSubtree(canvas.folderId); });
        state.pdfDocuments.removeIf([&](const QJsonObject &row) { return inSubtree(pdfFolderOf(row)); });
        state.folders.removeIf([&](const FolderModel &folder) { return folder.id && subtree.contains(*folder.id); });
        state.selectedNoteIndex = openId ? state.noteIndexOf(*openId) : -1;
        state.selectedCanvasIndex = shownKey.isEmpty() ? -1 : canvasIndexByKey(state.canvases, shownKey);
        // The PDF selection is an id and needs no shifting; it is cleared only when its row is
        // gone, and the viewer closes with it.
        if (state.selectedPdfId && state.pdfIndexOf(*state.selectedPdfId) < 0) {
            state.selectedPdfId.reset();
            state.showPdfViewer = false;
        }
        for (const QString &id : subtree)
            state.expandedFolders.remove(id);
    });
}

// ---- Moves ----

QCoro::Task<void> NoteWorkspaceViewModel::drop(TreeDrag drag, std::optional<QString> folderId)
{
    // Canvases go by list index, the other kinds by id. The result of movePdf() is not needed
    // here: false just means there was nothing to move.
    switch (drag.kind) {
    case TreeItemKind::folder:
        co_await moveFolder(drag.id, folderId);
        break;
    case TreeItemKind::note:
        co_await moveNote(drag.id, folderId);
        break;
    case TreeItemKind::canvas:
        co_await moveCanvas(drag.index, folderId);
        break;
    case TreeItemKind::pdf:
        co_await movePdf(drag.id, folderId);
        break;
    }
}

// Moves the note on screen at once, then in storage, and restores the old folder if the write
// fails. An unknown note or a drop on its present folder ends before the write. An empty folderId
// means the top level.
QCoro::Task<void> NoteWorkspaceViewModel::moveNote(QString noteId, std::optional<QString> folderId)
{
    const auto guard = keepAlive();
    const NoteWorkspaceState before = current();
    const int index = before.noteIndexOf(noteId);
    if (index < 0 || before.notes[index].folderId == folderId)
        co_return;
    const std::optional<QString> from = before.notes[index].folderId;
    // Serves both the move and its undo; a note deleted during the write is left alone and not
    // brought back.
    const auto place = [&noteId](const std::optional<QString> &to) {
        return [&noteId, to](NoteWorkspaceState &state) {
            const int now = state.noteIndexOf(noteId);
            if (now >= 0)
                state.notes[now].folderId = to;
        };
    };
    update(place(folderId));
    try {
        const std::shared_ptr<NoteTreeRepository> tree = ref().read(noteTreeRepository);
        const QString user = co_await userId();
        co_await tree->moveNote(noteId, folderId, user);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        update(place(from));
        fail(QStringLiteral("Error moving note: "), error);
    }
}

// Works like moveNote(), with one more rule: a folder may not go into its own subtree. If A holds
// B, making A a child of B would close a loop that neither could be reached in from the top level.
QCoro::Task<void> NoteWorkspaceViewModel::moveFolder(QString folderId, std::optional<QString> parentId)
{
    const auto guard = keepAlive();
    const NoteWorkspaceState before = current();
    const int index = before.folderIndexOf(folderId);
    // Dropped on itself or inside itself: nothing happens and nothing is said.
    if (index < 0 || isFolderAncestor(before.folders, folderId, parentId) ||
        before.folders[index].parentId == parentId)
        co_return;
    const std::optional<QString> from = before.folders[index].parentId;
    const auto place = [&folderId](const std::optional<QString> &to) {
        return [&folderId, to](NoteWorkspaceState &state) {
            const int now = state.folderIndexOf(folderId);
            if (now >= 0)
                state.folders[now].parentId = to;
        };
    };
    update(place(parentId));
    try {
        const std::shared_ptr<NoteTreeRepository> tree = ref().read(noteTreeRepository);
        const QString user = co_await userId();
        co_await tree->moveFolder(folderId, parentId, user);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        update(place(from));
        fail(QStringLiteral("폴더 이동 중 오류가 발생했습니다: "), error);
    }
}

// The index counts only until the first co_await; after that the canvas is followed by localKey,
// as the list may change meanwhile.
QCoro::Task<void> NoteWorkspaceViewModel::moveCanvas(int index, std::optional<QString> folderId)
{
    const auto guard = keepAlive();
    const NoteWorkspaceState before = current();
    if (index < 0 || index >= before.canvases.size() || before.canvases[index].folderId == folderId)
        co_return;
    const CanvasModel original = before.canvases[index];
    const CanvasModel moved = canvasInFolder(original, folderId);
    // `original` stays in the coroutine's frame, so the reference still holds when the undo runs
    // after the write.
    const auto place = [&original](const std::optional<QString> &to) {
        return [&original, to](NoteWorkspaceState &state) {
            const int now = canvasIndexByKey(state.canvases, original.localKey);
            if (now >= 0)
                state.canvases[now].folderId = to;
        };
    };
    update(place(folderId));
    try {
        CanvasViewModel *canvases = ref().notifier(canvasProvider);
        co_await canvases->updateCanvas(moved);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        update(place(original.folderId));
        fail(QStringLiteral("캔버스 이동 중 오류: "), error);
    }
}

// Returns true once the move is stored, and false when the PDF is unknown or already in that
// folder. A failed write puts the row back and throws instead.
QCoro::Task<bool> NoteWorkspaceViewModel::movePdf(QString pdfId, std::optional<QString> folderId)
{
    const auto guard = keepAlive();
    const NoteWorkspaceState before = current();
    const int index = before.pdfIndexOf(pdfId);
    if (index < 0 || pdfFolderOf(before.pdfDocuments[index]) == folderId)
        co_return false;
    const std::optional<QString> from = pdfFolderOf(before.pdfDocuments[index]);
    const auto place = [&pdfId](const std::optional<QString> &to) {
        return [&pdfId, to](NoteWorkspaceState &state) {
            const int now = state.pdfIndexOf(pdfId);
            if (now >= 0)
                setPdfFolder(state.pdfDocuments[now], to);
        };
    };
    update(place(folderId));
    try {
        // A false from movePdfToFolder() becomes an exception, so it takes the same undo path as
        // an error thrown by the call.
        PdfViewModel *pdfs = ref().notifier(pdfViewModelProvider(treePdfActions));
        if (!co_await pdfs->movePdfToFolder(folderId, pdfId))
            throw AppException(QStringLiteral("PDF 이동 중 오류가 발생했습니다"));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        update(place(from));
        fail(QStringLiteral("❌ PDF 폴더 이동 오류: "), error);
    }
    co_return true;
}

// ---- PDF files ----

QCoro::Task<void> NoteWorkspaceViewModel::deletePdf(QString pdfId)
{
    const auto guard = keepAlive();
    try {
        PdfViewModel *pdfs = ref().notifier(pdfViewModelProvider(treePdfActions));
        if (!co_await pdfs->deletePdf(pdfId))
            throw AppException(QStringLiteral("문서 삭제 중 오류가 발생했습니다"));
    } catch (...) {
        fail(QStringLiteral("❌ PDF 삭제 오류: "), std::current_exception());
    }
    update([&](NoteWorkspaceState &state) {
        const int index = state.pdfIndexOf(pdfId);
        if (index >= 0)
            state.pdfDocuments.removeAt(index);
        // Compared even when the row has already left the list, so the viewer does not stay open
        // on a deleted file.
        if (state.selectedPdfId == pdfId) {
            state.selectedPdfId.reset();
            state.showPdfViewer = false;
        }
    });
}

// Uploads with different ids use different view models and so do not share state. What an earlier
// run under the same id left is cleared first.
QCoro::Task<std::optional<QString>> NoteWorkspaceViewModel::uploadPdf(QString uploadId, PickedFile file)
{
    PdfViewModel *upload = ref().notifier(pdfViewModelProvider(uploadId));
    upload->resetState();
    co_return co_await upload->processPickedPdf(std::move(file));
}

// Reads the list again before selecting, so that selectedPdf() can find the new row. Unlike
// selectPdf(), it does not look at the row's status.
QCoro::Task<void> NoteWorkspaceViewModel::openUploadedPdf(QString pdfId)
{
    const auto guard = keepAlive();
    try {
        co_await reloadPdfs();
    } catch (...) {
        fail(QStringLiteral("❌ PDF 문서 로드 오류: "), std::current_exception());
    }
    // A failed save throws here, before the selection changes, so the open note stays on screen.
    co_await saveOpenNote();
    update([&](NoteWorkspaceState &state) {
        state.selectedPdfId = pdfId;
        state.showPdfViewer = true;
        state.selectedNoteIndex = -1;
        state.selectedCanvasIndex = -1;
        state.isGraphView = false;
    });
}

} // namespace hl
