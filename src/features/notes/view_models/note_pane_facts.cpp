/*
 * Derives what the editor pane shows and offers from a note, its fork state and its merge
 * requests. The functions keep no state, so their results go stale when one of these changes.
 */
#include "features/notes/view_models/note_pane_facts.h"

#include <QSet>

#include <algorithm>

namespace hl {

QStringList mergedContributorIds(const QList<MergeRequestModel> &requests)
{
    // The set answers whether an id was seen, the list keeps the order: merged requests by B, A, B
    // give B, A.
    QStringList ids;
    QSet<QString> seen;
    for (const MergeRequestModel &request : requests) {
        if (request.status != QLatin1String("merged") || seen.contains(request.creatorId))
            continue;
        seen.insert(request.creatorId);
        ids.append(request.creatorId);
    }
    return ids;
}

int openMergeRequestCount(const QList<MergeRequestModel> &requests)
{
    return int(std::count_if(requests.cbegin(), requests.cend(), [](const MergeRequestModel &request) {
        return request.status == QLatin1String("open");
    }));
}

QString latestUpdateText(const QDateTime &createdAt)
{
    // Converted before the time is cut off, since the local date can differ: 23:30 UTC is already
    // the next day at UTC+2.
    return createdAt.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool paneReadOnly(const NoteModel &note, const NoteForkState &forkState)
{
    return note.isShared && !forkState.isForkMode;
}

QString firstLineTitle(const QString &plainText)
{
    const qsizetype lineEnd = plainText.indexOf(u'\n');
    return lineEnd < 0 ? plainText : plainText.left(lineEnd);
}

NotePaneActions notePaneActions(const NoteModel &note, const QString &userId, const NoteForkState &forkState,
                                int openRequestCount)
{
    NotePaneActions actions;
    actions.createMergeRequest = forkState.isForkMode;
    actions.createFork = note.isShared;
    // Needs the creator and at least one open request; the count below is passed on even when this
    // stays false.
    actions.mergeRequests = note.isShared && note.creatorId == userId && openRequestCount > 0;
    actions.comments = note.isShared;
    actions.history = note.isShared;
    actions.donation = note.isShared;
    actions.openRequestCount = openRequestCount;
    return actions;
}

} // namespace hl
