#pragma once

#include "document/delta_operation.h"

#include <QList>

namespace hl::document::diff {

// Two edits of one note document put together.
struct LineMerge
{
    // The merged document; empty when `conflict`.
    QList<DeltaOperation> merged;
    // Both edits changed the same lines, each its own way: no merge keeps both.
    bool conflict = false;
};

// A three-way merge on lines: `base` is the document both edits started from, `ours` and `theirs`
// the two edits. A line is its text, its embeds and their formats; a line that only one edit changed,
// added or removed takes that edit, and lines both edits added at the same place are all kept, ours
// first. Untouched lines keep their operations as `ours` has them, so links and pictures pass
// unchanged. When `ours` has the same lines as `base`, the result is `theirs` as it is.
LineMerge mergeLines(const QList<DeltaOperation> &base, const QList<DeltaOperation> &ours,
                     const QList<DeltaOperation> &theirs);

// Whether two documents have the same lines (text, embeds and formats), however their operations
// are cut.
bool sameLines(const QList<DeltaOperation> &a, const QList<DeltaOperation> &b);

} // namespace hl::document::diff
