#pragma once

#include "features/notes/models/note_comment_model.h"

#include <QList>
#include <QString>

namespace hl {

// One comment as the thread shows it: how deep it hangs below its top-level comment.
struct ThreadedComment
{
    NoteCommentModel comment;
    int depth = 0;
};

// The note's comments in thread order: each top-level comment in list order, followed by its replies,
// each of those followed by its own, in list order. A reply whose parent is not in the list is not
// shown, nor is anything below it.
QList<ThreadedComment> commentThread(const QList<NoteCommentModel> &comments);

// Whether any comment of the list answers `commentId`.
bool hasReplies(const QList<NoteCommentModel> &comments, const QString &commentId);

} // namespace hl
