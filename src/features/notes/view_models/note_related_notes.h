#pragma once

#include "features/notes/models/note_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

namespace hl {

class NoteRepository;
class ProviderContainer;

// The notes of the relation graph: the user's own notes (oldest first), then the readable notes of
// others that the user's links reach, each once, in the order of the readable list. Link ends that
// are canvases, PDFs or notes the user may no longer read drop out. Any failing query fails it all.
QCoro::Task<QList<NoteModel>> _getRelatedNotes(const NoteRepository &repository, QString userId);

// The same for the user signed in on `providers`' backend; fails when nobody is signed in.
QCoro::Task<QList<NoteModel>> relatedNotesOfSignedInUser(ProviderContainer &providers);

} // namespace hl
