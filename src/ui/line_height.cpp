/*
 * Merges a proportional line height into the document's blocks while undo is switched off, then
 * puts the undo setting back as it was.
 */
#include "ui/line_height.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace hl {

void setProportionalLineHeight(QTextDocument &document, int percent)
{
    const bool undoable = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextBlockFormat spacing;
    spacing.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    // Merging changes the line height only; margins, alignment and other block properties stay.
    all.mergeBlockFormat(spacing);
    document.setUndoRedoEnabled(undoable);
}

} // namespace hl
