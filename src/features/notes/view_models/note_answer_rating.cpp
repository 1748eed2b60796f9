/*
 * Builds the verdict for an unrated note, explained as lacking rating information.
 */
#include "features/notes/view_models/note_answer_rating.h"

namespace hl {

NoteAnswerRating NoteAnswerRating::none()
{
    return {QString(), 0.0, QStringLiteral("관련성 평가 정보 없음")};
}

} // namespace hl
