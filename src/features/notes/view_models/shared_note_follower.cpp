/*
 * Watches two providers for one note id, its row and its shared flag, and turns what they report
 * into two signals. A notification carries no data; it only makes the follower read that provider
 * again. Both paths can end in withdraw(), whose flag also stops later row changes from being
 * reported.
 */
#include "features/notes/view_models/shared_note_follower.h"

#include "base/state/provider_container.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/view_models/note_view_model.h"

namespace hl {

SharedNoteFollower::SharedNoteFollower(ProviderContainer &providers, NoteModel note, QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_note(std::move(note))
    , m_noteId(m_note.id.value_or(QString()))
{
    // Without an id there is no row to look up, so nothing is watched and neither signal is
    // emitted.
    if (m_noteId.isEmpty())
        return;
    m_row = m_providers.watch(followedNoteProvider(m_noteId), [this] { readRow(); });
    m_shared = m_providers.watch(noteSharedProvider(m_noteId), [this] { readSharing(); });
    readRow();
    readSharing();
}

void SharedNoteFollower::readRow()
{
    if (m_withdrawn)
        return;
    const AsyncValue<NoteModel> row = m_providers.read(followedNoteProvider(m_noteId));
    // Only a row that is gone ends the note; a live query that failed otherwise tries again itself.
    if (row.hasError()) {
        if (row.errorText() == NoteRepository::noteNotFoundText)
            withdraw();
        return;
    }
    if (!row.hasValue())
        return;
    const NoteModel &now = row.value();
    if (!now.isShared) {
        withdraw();
        return;
    }
    // Other fields are not compared: a row that differs only in those emits nothing.
    if (now.title == m_note.title && now.content == m_note.content)
        return;
    m_note = now;
    Q_EMIT rowChanged(m_note);
}

void SharedNoteFollower::readSharing()
{
    const AsyncValue<bool> shared = m_providers.read(noteSharedProvider(m_noteId));
    // A flag that is still loading or failed to load says nothing about sharing; only a value of
    // false withdraws the note.
    if (shared.hasValue() && !shared.hasError() && !shared.value())
        withdraw();
}

void SharedNoteFollower::withdraw()
{
    if (m_withdrawn)
        return;
    m_withdrawn = true;
    Q_EMIT withdrawn(m_noteId);
}

} // namespace hl

#include "moc_shared_note_follower.cpp"
