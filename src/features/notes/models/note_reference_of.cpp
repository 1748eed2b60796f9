/*
 * Copies a stored note into the record an AI answer cites, refusing one that has no id before the
 * optional is dereferenced.
 */
#include "features/notes/models/note_reference_of.h"

#include "base/error/app_exception.h"

namespace hl {

NoteReference noteReferenceOf(const NoteModel &note)
{
    if (!note.id)
        throw AppException(QStringLiteral("A note without id cannot be referenced."));
    return NoteReference{
        .id = *note.id,
        .title = note.title,
        .content = note.content,
        .creatorId = note.creatorId,
        .createdAt = note.createdAt,
        .likesCount = note.likesCount,
    };
}

} // namespace hl
