#pragma once

#include "features/notes/models/note_model.h"
#include "support/notes/notes_user.h"

#include <QString>

namespace hl::test {

// A note of the user in the local backend, with one line of text; the stored row as a model.
NoteModel insertNoteWithText(NotesUser &user, const QString &title, const QString &text, bool shared = false);

} // namespace hl::test
