#pragma once

#include "features/ai/models/note_reference.h"
#include "features/notes/models/note_model.h"

namespace hl {

// The note's id, title, content, creator, creation time and like count, as an answer names it. Throws
// AppException for a note without id (one that was never stored).
NoteReference noteReferenceOf(const NoteModel &note);

} // namespace hl
