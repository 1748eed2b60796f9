/*
 * Orders a flat list of comments as a thread, each followed by its replies, with a depth that
 * grows by one per level. Replies are grouped by parent id first, then walked down from the
 * top-level comments, siblings keeping their input order. A reply whose parent is not in the list
 * is left out.
 */
#include "features/collab/view_models/comment_thread.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace hl {

QList<ThreadedComment> commentThread(const QList<NoteCommentModel> &comments)
{
    QHash<QString, QList<qsizetype>> replies;
    QList<qsizetype> topLevel;
    for (qsizetype i = 0; i < comments.size(); ++i) {
        const NoteCommentModel &comment = comments.at(i);
        if (comment.parentId)
            replies[*comment.parentId].append(i);
        else
            topLevel.append(i);
    }

    QList<ThreadedComment> thread;
    thread.reserve(comments.size());
    // Depth-first without recursion, so a deep chain of replies cannot exhaust the stack; a cycle of
    // ids (never stored, but rows come from outside) is walked once.
    QList<std::pair<qsizetype, int>> pending;
    QSet<qsizetype> seen;
    // takeLast() takes from the end, so pushing in reverse restores the order: 0 and 3 are stacked
    // as 3, 0 and come out as 0, 3.
    for (auto top = topLevel.crbegin(); top != topLevel.crend(); ++top)
        pending.append({*top, 0});
    while (!pending.isEmpty()) {
        const auto [index, depth] = pending.takeLast();
        if (seen.contains(index))
            continue;
        seen.insert(index);
        const NoteCommentModel &comment = comments.at(index);
        thread.append(ThreadedComment{.comment = comment, .depth = depth});
        if (!comment.id)
            continue;
        const QList<qsizetype> children = replies.value(*comment.id);
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending.append({*child, depth + 1});
    }
    return thread;
}

bool hasReplies(const QList<NoteCommentModel> &comments, const QString &commentId)
{
    for (const NoteCommentModel &comment : comments) {
        // A top-level comment's parentId is nullopt, which equals no text, not even an empty one.
        if (comment.parentId == commentId)
            return true;
    }
    return false;
}

} // namespace hl
