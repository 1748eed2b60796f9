#pragma once

#include "features/notes/models/note_model.h"

#include <QJsonArray>
#include <QString>

#include <optional>

namespace hl {

// A merge request's proposed version put onto the note as it is now.
struct MergedProposal
{
    // The note's lines changed since the request's snapshot was taken.
    bool noteChanged = false;
    // The note since the snapshot and the proposal changed the same lines: accepting would lose one.
    bool conflict = false;
    // What accepting writes (none of it meaningful on a conflict).
    QString title;
    QJsonArray content;
};

// Three-way on lines: `snapshot` is the note as the request found it, `current` the note now,
// `proposal` the proposed version. Unless the note changed since the snapshot, the proposal's title
// and content as they are; otherwise the lines added or changed since then stay where the proposal
// leaves them alone, and the title is the proposal's only when the proposal changed it.
MergedProposal mergeProposal(const NoteModel &snapshot, const NoteModel &current, const NoteModel &proposal);

// A fork's working copy put onto the note as stored now, `base` being the document the fork started
// from: `working` as it is while the note's lines are still those of `base`, else the lines changed
// since then merged in. None when the note and the working copy changed the same lines.
std::optional<QJsonArray> rebaseWorkingCopy(const QJsonArray &base, const QJsonArray &stored,
                                            const QJsonArray &working);

// Why a request whose lines collide with newer ones of the note is not accepted.
extern const QString mergeConflictText;
// Why a fork whose lines collide with newer ones of the note is not sent as a request.
extern const QString forkConflictText;

} // namespace hl
