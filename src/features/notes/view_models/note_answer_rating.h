#pragma once

#include <QString>

namespace hl {

// The model's verdict on one candidate note: one "noteId,score,explanation" line of its rating answer.
struct NoteAnswerRating
{
    QString noteId;
    double score = 0.0;
    QString explanation;

    // What a note the model did not rate counts as: score 0, so it is never chosen.
    static NoteAnswerRating none();
};

} // namespace hl
