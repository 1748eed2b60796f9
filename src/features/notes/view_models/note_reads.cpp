/*
 * Passes single reads on to the notes repository, as free functions or through a reader that keeps
 * the repository for later calls. Each read holds a shared pointer to it across the await, and ids
 * come in by value because a reference could dangle once the task waits.
 */
#include "features/notes/view_models/note_reads.h"

#include "base/state/provider_container.h"
#include "features/notes/repo/note_repository.h"

#include <memory>

namespace hl {

// QCoro tasks start running at the call, so the container is used before the caller gets the task
// back and need not outlive the read.
QCoro::Task<NoteModel> fetchNote(ProviderContainer &providers, QString noteId)
{
    const std::shared_ptr<NoteRepository> repository = providers.read(noteRepository);
    co_return co_await repository->getNote(std::move(noteId));
}

QCoro::Task<QList<NoteModel>> fetchMyNotes(ProviderContainer &providers, QString userId)
{
    const std::shared_ptr<NoteRepository> repository = providers.read(noteRepository);
    co_return co_await repository->fetchMyNotes(std::move(userId));
}

QCoro::Task<QList<NoteModel>> fetchAllAccessibleNotes(ProviderContainer &providers, QString userId)
{
    const std::shared_ptr<NoteRepository> repository = providers.read(noteRepository);
    co_return co_await repository->fetchAllAccessibleNotes(std::move(userId));
}

QCoro::Task<bool> hasUserLikedNote(ProviderContainer &providers, QString noteId, QString userId)
{
    const std::shared_ptr<NoteRepository> repository = providers.read(noteRepository);
    co_return co_await repository->hasUserLikedNote(std::move(noteId), std::move(userId));
}

// The container is used only here; the reader keeps no reference to it.
NoteReader::NoteReader(ProviderContainer &providers) : m_repository(providers.read(noteRepository))
{
}

QCoro::Task<NoteModel> NoteReader::fetchNote(QString noteId) const
{
    // Held by the task, so the repository lasts as long as the read even when this reader goes.
    const std::shared_ptr<NoteRepository> repository = m_repository;
    NoteModel note = co_await repository->getNote(std::move(noteId));
    co_return note;
}

} // namespace hl
