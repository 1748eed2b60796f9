#pragma once

#include "features/ai/models/chat_response_with_notes.h"
#include "features/ai/views/source_dialog.h"

namespace hl {

// The notes a note-grounded answer used, as cards with their titles and likes.
class NoteReferencesDialog : public SourceDialog
{
    Q_OBJECT
public:
    explicit NoteReferencesDialog(const ChatResponseWithNotes &noteData, QWidget *parent = nullptr);

private:
    QWidget *_buildNoteCard(const NoteReference &note);
};

} // namespace hl
