/*
 * Flattens comments into indented thread lines and answers small questions about replies and their
 * text.
 */
#include "features/board/models/comment_thread.h"

#include <QHash>

namespace hl {

namespace {

using Replies = QHash<QString, QList<const CommentModel *>>;

void appendWithReplies(QList<ThreadLine> &lines, const Replies &replies, const CommentModel *comment,
                       int depth)
{
    lines.append({comment, depth});
    // Without an id no reply can name this comment, so the branch ends here.
    if (!comment->id)
        return;
    for (const CommentModel *answer : replies.value(*comment->id))
        appendWithReplies(lines, replies, answer, depth + 1);
}

} // namespace

QList<ThreadLine> threadLines(const QList<CommentModel> &comments)
{
    // All replies are grouped first, since a reply may stand before its comment in the list.
    Replies replies;
    for (const CommentModel &comment : comments) {
        if (comment.parentId)
            replies[*comment.parentId].append(&comment);
    }
    QList<ThreadLine> lines;
    lines.reserve(comments.size());
    for (const CommentModel &comment : comments) {
        // Starting only from top-level comments leaves out replies that answer each other in a
        // circle.
        if (!comment.parentId)
            appendWithReplies(lines, replies, &comment, 0);
    }
    return lines;
}

bool hasReplies(const QList<CommentModel> &comments, const QString &commentId)
{
    for (const CommentModel &comment : comments) {
        // A top-level comment has no parentId and so never matches, even for an empty id.
        if (comment.parentId == commentId)
            return true;
    }
    return false;
}

ReplyText splitReplyText(const QString &content)
{
    const qsizetype blank = content.indexOf(u' ');
    if (!content.startsWith(u'@') || blank < 0)
        return {QString(), content};
    // "@Kim hi" gives "@Kim" and " hi"; joined, they restore the text.
    return {content.left(blank), content.mid(blank)};
}

} // namespace hl
