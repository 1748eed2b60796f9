#pragma once

#include "features/notes/models/note_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class NoteRepository;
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

// Notes read one after another by a task that waits in between (the notes an answer names, shown
// again with a stored conversation): it takes the repository when made, so the reads need no
// container after the first wait.
class NoteReader
{
public:
    explicit NoteReader(ProviderContainer &providers);

    // One note with its stored like count.
    QCoro::Task<NoteModel> fetchNote(QString noteId) const;

private:
    std::shared_ptr<NoteRepository> m_repository;
};

} // namespace hl
