#pragma once

#include "document/note_document.h"
#include "ui/richtext/carried_operations.h"

class QTextDocument;

namespace hl::richtext {

class DocumentStyle;

// Replaces the content of `target` by `document`: one block per line, the line break's attributes
// on the block, each run and embed in its derived format. Returns the elements that take no
// position, anchored where they stood. Undo history is not touched; the caller decides.
CarriedOperations loadDocument(QTextDocument &target, const document::NoteDocument &document,
                               const DocumentStyle &style);

} // namespace hl::richtext
