#pragma once

#include "document/delta_operation.h"

#include <QList>
#include <QString>

#include <optional>

namespace hl::document::diff {

// The review pane's view of two versions of a note: one document where unchanged lines read as in
// the newer version, added text is green on pale green and removed text red on pale red, struck
// through. Embeds (links, images) count as one symbol each and are marked the same way when they
// were added or removed. Lines are matched by their text and embeds, so a line added near the top
// shows as one added line; a changed line is shown as its character diff.
class DeltaDiff
{
public:
    using Line = QList<DeltaOperation>;

    static QList<DeltaOperation> compareDeltaContents(const QList<DeltaOperation> &previous,
                                                      const QList<DeltaOperation> &forked);

    // The document's lines, each closed by a newline wherever it stands in an operation (an
    // operation holding several lines is cut at each); a trailing run without one is a line too.
    static QList<Line> splitIntoLines(const QList<DeltaOperation> &operations);
    // The operations that show one previous line against its forked counterpart: its text and its
    // embeds diffed together.
    static QList<DeltaOperation> compareLines(const Line &previousLine, const Line &forkedLine);
    // The first text operation of the line whose text is exactly `text`.
    static std::optional<DeltaOperation> findMatchingOperation(const QString &text, const Line &forkedLine);
};

} // namespace hl::document::diff
