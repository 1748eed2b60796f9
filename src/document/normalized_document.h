#pragma once

#include "document/note_document.h"

namespace hl::document {

// The document as the editor holds it after loading: neighbouring texts of equal format merged,
// empty texts gone, and a final line break. Elements the editor cannot hold stay where they were.
// Comparing normalised documents tells real edits from differences in how a list was stored.
NoteDocument normalized(const NoteDocument &document);

} // namespace hl::document
