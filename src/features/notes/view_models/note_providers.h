#pragma once

#include "base/state/provider.h"
#include "features/notes/models/merge_request_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/models/note_relation_model.h"
#include "features/notes/view_models/note_view_model.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace hl {

// The one NoteViewModel of the process.
extern const NotifierProvider<NoteViewModel> noteProvider;

// Keyed by note id: the note's merge requests, every status, unordered, live.
extern const StreamProviderFamily<QList<MergeRequestModel>, QString> mergeRequestsProvider;
// Keyed by user id: the requests the user made, newest first, live.
extern const StreamProviderFamily<QList<MergeRequestModel>, QString> userMergeRequestsProvider;
// Keyed by merge request id: the request, read once.
extern const FutureProviderFamily<MergeRequestModel, QString> selectedMergeRequestProvider;
// Keyed by fork id: the snapshot as a note, live; "Fork not found" once it is gone.
extern const StreamProviderFamily<NoteModel, QString> selectedForkProvider;
// Keyed by note id: the note, live; "Note not found" once it is gone.
extern const StreamProviderFamily<NoteModel, QString> selectedNoteProvider;
// Keyed by user id: every link the user made, live.
extern const StreamProviderFamily<QList<NoteRelationModel>, QString> noteRelationsProvider;
// Keyed by note id: how many links point at the note; 0 when the count fails.
extern const FutureProviderFamily<qint64, QString> noteQuotesProvider;

} // namespace hl
