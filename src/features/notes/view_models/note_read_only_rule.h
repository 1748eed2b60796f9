#pragma once

#include "features/notes/models/note_model.h"

#include <QString>

namespace hl {

// How a note reached the editor; a published note in fork mode is editable from a link but only its
// creator may edit it from the sidebar.
enum class NoteOpening {
    Sidebar,
    // A note link, a search result or a graph item.
    Link,
};

// Whether the editor takes no typing for this note. A published note is read-only unless it is in
// fork mode.
bool isNoteReadOnly(const NoteModel &note, NoteOpening opening, bool forkMode, const QString &currentUserId);

// Whether a save may write this note's row: a private note, or a published one in fork mode.
bool isNoteWritable(const NoteModel &note, bool forkMode);

} // namespace hl
