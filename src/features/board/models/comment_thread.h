#pragma once

#include "features/board/models/comment_model.h"

#include <QList>
#include <QString>

namespace hl {

// One line of a post's comment thread: the comment and how deep it answers (0 for a comment on the
// post itself).
struct ThreadLine
{
    const CommentModel *comment = nullptr;
    int depth = 0;
};

// The lines of a thread in reading order: each top-level comment in the given order, followed by its
// replies, each followed by theirs, to any depth. A reply whose comment is not in the list is not
// shown. The lines point into `comments`.
QList<ThreadLine> threadLines(const QList<CommentModel> &comments);

// Whether any comment of the list answers the comment with that id.
bool hasReplies(const QList<CommentModel> &comments, const QString &commentId);

// A comment text that begins with "@" split at its first blank: the part before it (the chip) and
// the rest from the blank on. A text without the "@" or without a blank has no chip.
struct ReplyText
{
    QString chip;
    QString rest;
};
ReplyText splitReplyText(const QString &content);

} // namespace hl
