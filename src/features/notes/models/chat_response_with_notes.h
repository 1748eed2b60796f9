#pragma once

#include "features/notes/models/note_reference.h"

#include <QList>
#include <QString>

namespace hl {

// One step of a note-grounded answer.
struct ChatResponseWithNotes
{
    // The whole answer so far (not only the newest piece), or the error text of a failed answer.
    QString ai;
    // The notes the answer rests on, best first; empty for a failed answer.
    QList<NoteReference> notes;
};

} // namespace hl
