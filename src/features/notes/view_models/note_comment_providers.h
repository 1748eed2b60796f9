#pragma once

#include "base/state/provider.h"
#include "features/notes/models/note_comment_model.h"
#include "features/notes/view_models/note_comment_notifier.h"

#include <QList>
#include <QString>

namespace hl {

// Keyed by note id: the note's comments, oldest first, live. What the comment section shows.
extern const StreamProviderFamily<QList<NoteCommentModel>, QString> noteCommentStreamProvider;
// Keyed by note id: the NoteCommentNotifier of the note, for adding and deleting.
extern const NotifierProviderFamily<NoteCommentNotifier, QString> noteCommentProvider;

} // namespace hl
