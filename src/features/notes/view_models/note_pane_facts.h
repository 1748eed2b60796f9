#pragma once

#include "features/notes/models/merge_request_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/view_models/note_fork_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace hl {

// Which floating actions the editor pane offers for the open note, top to bottom.
struct NotePaneActions
{
    bool createMergeRequest = false;
    bool createFork = false;
    bool mergeRequests = false;
    bool comments = false;
    bool history = false;
    bool donation = false;
    // The badge of "Merge Requests".
    int openRequestCount = 0;
};

// At most this many contributor avatars are shown; the count says how many there are.
inline constexpr int maxContributorAvatars = 5;
inline constexpr double defaultChatPanelWidth = 450.0;
inline constexpr double minChatPanelWidth = 300.0;
inline constexpr double maxChatPanelWidth = 700.0;

// The distinct requesters of the note's merged requests, in order of first appearance.
QStringList mergedContributorIds(const QList<MergeRequestModel> &requests);
int openMergeRequestCount(const QList<MergeRequestModel> &requests);
// The row's creation date in local time, as year-month-day.
QString latestUpdateText(const QDateTime &createdAt);
// The editor on a note is read-only exactly when the note is shared and not in fork mode.
bool paneReadOnly(const NoteModel &note, const NoteForkState &forkState);
// The proposed version's title: the text before the first line break, not trimmed.
QString firstLineTitle(const QString &plainText);
NotePaneActions notePaneActions(const NoteModel &note, const QString &userId, const NoteForkState &forkState,
                                int openRequestCount);

} // namespace hl
