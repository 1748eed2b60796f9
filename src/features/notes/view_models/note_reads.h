#pragma once

#include "features/notes/models/note_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// Notes read once, for pages that show them without following them. Each takes what it needs from
// `providers` before it first waits; failures reach the caller.

// One note with its stored like count.
QCoro::Task<NoteModel> fetchNote(ProviderContainer &providers, QString noteId);
// The user's notes with their counted likes, oldest first.
QCoro::Task<QList<NoteModel>> fetchMyNotes(ProviderContainer &providers, QString userId);
// The user's own and all shared notes with their counted likes, oldest first.
QCoro::Task<QList<NoteModel>> fetchAllAccessibleNotes(ProviderContainer &providers, QString userId);
// Whether the user likes the note.
QCoro::Task<bool> hasUserLikedNote(ProviderContainer &providers, QString noteId, QString userId);

} // namespace hl
