#pragma once

#include "document/diff/diff_run.h"

namespace hl::document::diff {

// Joins neighbouring runs of one kind, puts each change's deletion before its insertion, moves text
// common to both sides of a change into the equalities around it and slides single edits over their
// neighbours where that removes an equality. Runs with empty text disappear.
void cleanupMerge(SymbolDiffs &diffs);

// Turns short equalities between changes into part of the changes, so a diff reads as whole edits
// rather than scattered letters; then cleanupSemanticLossless and the overlap pass.
void cleanupSemantic(SymbolDiffs &diffs);

// Slides each single edit between two equalities to the place a reader would put it (word, line
// and blank-line boundaries), without changing what the diff says.
void cleanupSemanticLossless(SymbolDiffs &diffs);

} // namespace hl::document::diff
