#pragma once

#include "features/ai/models/note_reference.h"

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
    // Set on the last step of an answer that did not come whole: the model cut it off (`ai` then holds
    // the text that came with a notice saying so after it) or the work failed (`ai` is the error text).
    // Such an answer is not saved into the conversation memory.
    bool incomplete = false;
};

} // namespace hl
