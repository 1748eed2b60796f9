#pragma once

#include "features/canvas/models/canvas_model.h"
#include "features/notes/models/folder_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/view_models/note_pane_facts.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace hl {

// Everything the notes page shows: the four lists of the sidebar, which item fills the main area, and
// the sidebar's own flags. A value: the view model replaces it whole on every change; a list that did
// not change stays shared with the previous state, so a view can tell cheaply which lists changed.
struct NoteWorkspaceState
{
    static constexpr double minSidebarWidth = 250.0;
    static constexpr double maxSidebarWidth = 400.0;

    // The user's own notes, oldest first; notes created here are appended.
    QList<NoteModel> notes;
    // Oldest first; new folders are appended.
    QList<FolderModel> folders;
    // Newest first; canvases created here are appended.
    QList<CanvasModel> canvases;
    // `pdf_documents` rows, newest first.
    QList<QJsonObject> pdfDocuments;

    int selectedNoteIndex = -1;
    int selectedCanvasIndex = -1;
    std::optional<QString> selectedPdfId;
    bool showPdfViewer = false;
    bool isGraphView = false;
    bool showCommentsPanel = false;
    bool isSearching = false;
    double sidebarWidth = minSidebarWidth;
    // The AI chat side panel's width, kept across what the main area shows.
    double chatPanelWidth = defaultChatPanelWidth;
    // Ids of the folders shown open in the tree.
    QSet<QString> expandedFolders;
    // The search field's text and the notes the last finished search found; both stay while the panel
    // is closed, so a reopened panel shows the last search.
    QString searchText;
    QList<NoteModel> searchResults;

    const NoteModel *selectedNote() const;
    const CanvasModel *selectedCanvas() const;
    // The row of `selectedPdfId`, or none when no row has that id.
    std::optional<QJsonObject> selectedPdf() const;

    int noteIndexOf(const QString &noteId) const;
    int folderIndexOf(const QString &folderId) const;
    int pdfIndexOf(const QString &pdfId) const;
};

} // namespace hl
