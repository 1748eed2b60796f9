#pragma once

#include "features/notes/models/note_model.h"
#include "features/notes/view_models/note_answer_rating.h"
#include "features/notes/view_models/note_answer_source.h"

#include <QList>
#include <QString>

namespace hl {

// The model's ratings of the candidate notes, in the order of its answer, and the choice of the notes
// an answer rests on.
class NoteAnswerRatings
{
public:
    // One rating per line with at least two commas; blank and shorter lines are skipped. A score that
    // is not a decimal number reads as 0; the explanation keeps its own commas.
    static NoteAnswerRatings parse(const QString &answer);

    QList<NoteAnswerRating> all() const { return m_ratings; }

    // The score of the first rating naming exactly this id; 0 without one.
    double sortScore(const QString &noteId) const;
    // The first rating naming this id, read leniently: models often write the ids as a "- " list.
    // NoteAnswerRating::none() without one.
    NoteAnswerRating selectionRating(const QString &noteId) const;

    // Best sort score first (equal scores keep the candidates' order), those whose selection rating
    // reaches 3.0, at most five.
    QList<NoteAnswerSource> select(QList<NoteModel> candidates) const;

private:
    QList<NoteAnswerRating> m_ratings;
};

} // namespace hl
