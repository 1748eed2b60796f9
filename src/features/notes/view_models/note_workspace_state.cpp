/*
 * Looks up the selected item and the list positions of notes, folders and PDFs in a workspace
 * state. Notes and canvases are selected by index, PDFs by id; an index outside its list or an id
 * without a row reads as nothing selected.
 */
#include "features/notes/view_models/note_workspace_state.h"

namespace hl {

// The pointer reaches into this state's own list, so it must not outlive the state or a change to
// that list.
const NoteModel *NoteWorkspaceState::selectedNote() const
{
    if (selectedNoteIndex < 0 || selectedNoteIndex >= notes.size())
        return nullptr;
    return &notes[selectedNoteIndex];
}

const CanvasModel *NoteWorkspaceState::selectedCanvas() const
{
    if (selectedCanvasIndex < 0 || selectedCanvasIndex >= canvases.size())
        return nullptr;
    return &canvases[selectedCanvasIndex];
}

std::optional<QJsonObject> NoteWorkspaceState::selectedPdf() const
{
    if (!selectedPdfId)
        return std::nullopt;
    const int index = pdfIndexOf(*selectedPdfId);
    if (index < 0)
        return std::nullopt;
    return pdfDocuments[index];
}

int NoteWorkspaceState::noteIndexOf(const QString &noteId) const
{
    for (int i = 0; i < notes.size(); ++i)
        if (notes[i].id == noteId)
            return i;
    return -1;
}

int NoteWorkspaceState::folderIndexOf(const QString &folderId) const
{
    for (int i = 0; i < folders.size(); ++i)
        if (folders[i].id == folderId)
            return i;
    return -1;
}

int NoteWorkspaceState::pdfIndexOf(const QString &pdfId) const
{
    for (int i = 0; i < pdfDocuments.size(); ++i)
        if (pdfDocuments[i].value(QStringLiteral("id")).toString() == pdfId)
            return i;
    return -1;
}

} // namespace hl
