#pragma once

#include "document/note_document.h"

#include <QString>

namespace hl::document {

// What a note made from the sidebar starts as: "Undefined" as a level-1 heading.
NoteDocument newNoteDocument();
// The title its row is inserted with, until its first save derives one.
QString newNoteTitle();

} // namespace hl::document
