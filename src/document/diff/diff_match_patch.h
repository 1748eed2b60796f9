#pragma once

#include "document/diff/diff_run.h"

#include <QString>

#include <chrono>

namespace hl::document::diff {

// Character diffs of the editor's text. Positions are UTF-16 code units, as in the editor, and no
// run splits a surrogate pair.
class DiffMatchPatch
{
public:
    // `timeout`: how long one diff may search before settling for a coarser result; zero or less:
    // no limit (and no half-match shortcut, so the result is a shortest diff).
    explicit DiffMatchPatch(std::chrono::milliseconds timeout = std::chrono::seconds(1));

    // The runs that turn `text1` into `text2`, merge-cleaned. `lineMode` diffs long texts by lines
    // first: faster, sometimes less minimal.
    Diffs diffMain(const QString &text1, const QString &text2, bool lineMode = true) const;

    static void cleanupMerge(Diffs &diffs);
    static void cleanupSemantic(Diffs &diffs);
    static void cleanupSemanticLossless(Diffs &diffs);

    // The first text (equal and deleted runs) and the second (equal and inserted runs).
    static QString text1(const Diffs &diffs);
    static QString text2(const Diffs &diffs);

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace hl::document::diff
