#pragma once

#include "document/document_line.h"
#include "document/note_document.h"

#include <QList>

namespace hl::document {

// Cuts a document at its line breaks. Elements that are neither text nor embed are left out; text
// after the last line break makes a last line without block attributes.
QList<DocumentLine> splitLines(const NoteDocument &document);

} // namespace hl::document
