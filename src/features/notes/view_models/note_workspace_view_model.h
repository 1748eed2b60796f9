#pragma once

#include "base/state/async_notifier.h"
#include "base/state/notifier_provider.h"
#include "features/ai/models/picked_file.h"
#include "features/notes/view_models/note_search_index.h"
#include "features/notes/view_models/note_workspace_state.h"
#include "features/notes/view_models/tree_drag.h"

#include <QSet>
#include <QString>

#include <QCoroTask>

#include <exception>

#include <functional>
#include <optional>

namespace hl {

// The notes page: the signed-in user's notes, folders, canvases and PDF files, what fills the main
// area, and every operation of the sidebar's tree. Lists load again when another user signs in.
//
// A write that changed the lists early puts them back when it fails; every failure becomes the
// state's error (the lists kept) and is thrown to the caller, which shows it. Before the selection
// moves away from an open note, `saveOpenContent` is awaited so that the editor's text is written
// first.
class NoteWorkspaceViewModel : public AsyncNotifier<NoteWorkspaceState>
{
    Q_OBJECT
public:
    using SaveHook = std::function<QCoro::Task<void>()>;

    static const QString newNoteTitle;
    static const QString newFolderName;
    static constexpr int maxCanvasTitleLength = 100;

    NoteWorkspaceViewModel();

    // Writes the open note; runs before another item is opened. None restores the default, which does
    // nothing.
    void setSaveOpenContent(SaveHook hook);

    // What the user is told when a note's text cannot be read: the note does not open.
    static const QString noteTextUnreadText;
    // What the page says in place of its content when its first read of the lists failed.
    static const QString listsUnreadText;

    // Reads the page's lists again, after a first read that failed.
    void readAgain();

    // ---- What the page shows ----
    // Opens the note at `index` of `notes`, after saving the open one. The page reads the notes
    // without their texts; a note's text is read here first, so that the editor never holds a note
    // without it, and the open one is saved once it is in. A failed save throws and opens nothing; a
    // failed read throws noteTextUnreadText (after the save, which is still made) and leaves the open
    // note as it is; of several choices made while texts are read, the last one opens.
    QCoro::Task<void> selectNote(int index);
    // Opens the note with that id; a shared note of another user is read again each time (appended the
    // first time), so that it opens as its row holds it now.
    QCoro::Task<void> openNoteById(QString noteId);
    // Shows the canvas at `index`; choosing the canvas already shown does nothing.
    QCoro::Task<void> selectCanvas(int index);
    // Shows the PDF; only a "completed" row opens.
    QCoro::Task<void> selectPdf(QString pdfId);
    QCoro::Task<void> toggleGraphView();
    void toggleCommentsPanel();
    // A drag of the chat panel's divider by `deltaX` (to the left widens the panel), within its range.
    // Kept within the chat panel's range.
    void setChatPanelWidth(double width);
    void toggleSearch();
    // Clamped to the sidebar's range.
    void setSidebarWidth(double width);
    void setFolderExpanded(const QString &folderId, bool expanded);
    // The search panel's text changed: an empty text empties the results at once; any other text
    // filters the notes readable by the user (read when the panel opened).
    QCoro::Task<void> searchNotes(QString text);

    // ---- Notes and folders ----
    // An "Undefined" note at the root, opened at once.
    QCoro::Task<void> createNote();
    // Deletes the note's row; the same note stays open when another one was deleted. Its pictures
    // that no other readable note shows leave the image bucket afterwards.
    QCoro::Task<void> deleteNote(QString noteId);
    // The editor saved the note, or its row changed otherwise (published, liked, a merge accepted):
    // the list's entry with the same id takes it, so the tree shows its new title and the note opens
    // with its new text. A note not in the list is ignored.
    void replaceNote(const NoteModel &note);
    // The note is not readable any more (another user's note made private or deleted): it leaves the
    // list, and the main area when it was open there.
    void forgetNote(const QString &noteId);
    QCoro::Task<void> createFolder(QString name, std::optional<QString> parentId);
    // Keeps the folder's creation time, so it keeps its place among its siblings.
    QCoro::Task<void> renameFolder(QString folderId, QString name);
    // Deletes the folder with everything inside it: its subfolders at any depth and their notes,
    // canvases and PDF files. Nothing is left behind without a folder to reach it by.
    QCoro::Task<void> deleteFolder(QString folderId);
    // How much deleteFolder() would remove, for the confirmation.
    struct FolderContents
    {
        int folders = 0;
        int notes = 0;
        int canvases = 0;
        int pdfs = 0;
    };
    FolderContents contentsOf(const QString &folderId) const;

    // ---- Moves (a folder of none is the root) ----
    // A drop of a dragged row on a folder or on the root. A folder dropped on itself or inside itself
    // does nothing.
    QCoro::Task<void> drop(TreeDrag drag, std::optional<QString> folderId);
    QCoro::Task<void> moveNote(QString noteId, std::optional<QString> folderId);
    QCoro::Task<void> moveFolder(QString folderId, std::optional<QString> parentId);
    QCoro::Task<void> moveCanvas(int index, std::optional<QString> folderId);
    // True when the PDF changed folder; false when it was there already.
    QCoro::Task<bool> movePdf(QString pdfId, std::optional<QString> folderId);

    // ---- Canvases ----
    // Saves the open note, then appends the canvas, shows it and creates its row.
    QCoro::Task<void> createCanvas(QString title);
    // Trimmed, at most 100 characters; a blank title is refused, an unchanged one writes nothing.
    QCoro::Task<void> renameCanvas(int index, QString title);
    // A shown canvas leaves the main area first and is not saved.
    QCoro::Task<void> deleteCanvas(int index);
    // Whether the canvas with that local key is being deleted: what its drawing reports is not saved.
    bool isDeletingCanvas(const QString &localKey) const { return m_deletingCanvases.contains(localKey); }
    // The drawing reported a change: the list takes it and the row is saved. A change of a canvas
    // whose row is still being created updates that row rather than creating another.
    QCoro::Task<void> updateCanvas(CanvasModel canvas);

    // ---- PDF files ----
    QCoro::Task<void> deletePdf(QString pdfId);
    // Parses and stores a picked file, its progress in pdfViewModelProvider(uploadId). Gives the new
    // PDF's id, or none when the upload failed (the upload's state holds why). A retry of the upload
    // goes on in that state; whichever run completes it, openUploadedPdf() shows its PDF.
    QCoro::Task<std::optional<QString>> uploadPdf(QString uploadId, PickedFile file);
    // Reads the list again, saves the open note and shows the uploaded PDF.
    QCoro::Task<void> openUploadedPdf(QString pdfId);

protected:
    QCoro::Task<NoteWorkspaceState> build() override;

private:
    NoteWorkspaceState current() const;
    // Applies `change` to the current state and publishes it.
    void update(const std::function<void(NoteWorkspaceState &)> &change);
    QCoro::Task<QString> userId();
    QCoro::Task<void> saveOpenNote();
    // Runs a failed operation's last steps: the console line, the state's error, then rethrows.
    [[noreturn]] void fail(const QString &consoleLine, std::exception_ptr error);
    QCoro::Task<void> reloadFolders();
    QCoro::Task<void> reloadCanvases();
    QCoro::Task<void> reloadPdfs();
    QCoro::Task<void> deleteFolderContents(QString folderId, QString userId);
    QCoro::Task<void> saveNewCanvas(CanvasModel canvas);
    // Reads the text of the listed note with that id unless it is read; the entry takes it.
    QCoro::Task<void> readNoteText(QString noteId);

    SaveHook m_saveOpenContent;
    NoteSearchIndex m_searchIndex;
    // The readable notes are read again the first time the panel searches after it opened.
    bool m_searchIndexStale = true;
    quint64 m_searchGeneration = 0;
    // Counts what the user chose to show (notes, canvases, PDFs, the graph): a note that waited for
    // its text opens only when nothing was chosen after it.
    quint64 m_choices = 0;
    // Local keys of canvases whose deletion is running, so that a second press deletes nothing.
    QSet<QString> m_deletingCanvases;
};

// The notes page's view model; kept for the life of the container, loaded afresh for each user.
extern const NotifierProvider<NoteWorkspaceViewModel> noteWorkspaceProvider;

} // namespace hl
