#pragma once

#include "features/notes/view_models/note_answer_source.h"

#include <QList>
#include <QString>

#include <optional>

namespace hl {

// The grounding text the answer prompt carries: a header, one block per chosen note (title, document,
// score, reason, date), then the web content when there is any.
QString noteAnswerContext(const QList<NoteAnswerSource> &sources, const std::optional<QString> &webContext);

} // namespace hl
