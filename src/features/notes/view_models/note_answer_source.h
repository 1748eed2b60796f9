#pragma once

#include "features/notes/models/note_model.h"
#include "features/notes/view_models/note_answer_rating.h"

namespace hl {

// A note chosen to ground an answer, with the rating that chose it.
struct NoteAnswerSource
{
    NoteModel note;
    NoteAnswerRating rating;
};

} // namespace hl
