/*
 * Answers separately whether the editor takes typing and whether a save may write: someone else's
 * shared note in fork mode, opened from the sidebar, is read-only yet writable.
 */
#include "features/notes/view_models/note_read_only_rule.h"

namespace hl {

bool isNoteReadOnly(const NoteModel &note, NoteOpening opening, bool forkMode, const QString &currentUserId)
{
    if (!note.isShared)
        return false;
    if (!forkMode)
        return true;
    return opening == NoteOpening::Sidebar && note.creatorId != currentUserId;
}

bool isNoteWritable(const NoteModel &note, bool forkMode)
{
    return !note.isShared || forkMode;
}

} // namespace hl
