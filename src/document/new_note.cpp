/*
 * Builds the starting document from two inserts, with the heading format on the line break rather
 * than on the title text.
 */
#include "document/new_note.h"

namespace hl::document {

NoteDocument newNoteDocument()
{
    return NoteDocument({
        DeltaOperation::text(newNoteTitle()),
        DeltaOperation::text(QStringLiteral("\n"), {{QStringLiteral("header"), 1}}),
    });
}

QString newNoteTitle()
{
    return QStringLiteral("Undefined");
}

} // namespace hl::document
