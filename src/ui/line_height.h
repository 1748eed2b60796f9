#pragma once

class QTextDocument;

namespace hl {

// Spaces every block of `document` at `percent` of its lines' natural height (140 for 1.4 times). Blocks
// typed later take the format of the block they split from; a document filled anew (setPlainText)
// needs it again. It is not an edit: it leaves nothing to undo, and clears what there was to undo, so
// call it right after filling the document.
void setProportionalLineHeight(QTextDocument &document, int percent);

} // namespace hl
