/*
 * Collects the user's own notes plus the accessible notes linked with them in either direction.
 * Own and accessible notes are loaded first, then each own note's relations are gathered into a
 * set of ids, which finally filters the accessible list.
 */
#include "features/notes/view_models/note_related_notes.h"

#include "base/error/app_exception.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/notes/repo/note_repository.h"

#include <QSet>

#include <memory>

namespace hl {

// The repository comes by reference and is used after several awaits, so the caller must keep it
// alive until the task ends.
QCoro::Task<QList<NoteModel>> _getRelatedNotes(const NoteRepository &repository, QString userId)
{
    const QList<NoteModel> own = co_await repository.fetchMyNotes(userId);
    const QList<NoteModel> accessible = co_await repository.fetchAllAccessibleNotes(userId);
    QSet<QString> ownIds;
    for (const NoteModel &note : own) {
        if (note.id)
            ownIds.insert(*note.id);
    }
    QSet<QString> related;
    // One query per own note, each awaited before the next, as the relation table has no batch read.
    for (const NoteModel &note : own) {
        if (!note.id)
            continue;
        const QList<NoteRelationModel> relations = co_await repository.getRelationsNote(*note.id, userId);
        for (const NoteRelationModel &relation : relations) {
            // Both ends are checked because an own note can be source or target. With own notes A
            // and B, links A to B and C to A add only C.
            if (!ownIds.contains(relation.sourceNoteId))
                related.insert(relation.sourceNoteId);
            if (!ownIds.contains(relation.targetNoteId))
                related.insert(relation.targetNoteId);
        }
    }
    QList<NoteModel> result = own;
    // Ids missing from the accessible list are dropped here, so a link alone does not bring in a
    // note the user cannot read.
    for (const NoteModel &note : accessible) {
        if (note.id && related.contains(*note.id) && !ownIds.contains(*note.id)) {
            result.append(note);
            // Removing the id keeps a note listed twice from being added twice.
            related.remove(*note.id);
        }
    }
    co_return result;
}

QCoro::Task<QList<NoteModel>> relatedNotesOfSignedInUser(ProviderContainer &providers)
{
    const std::optional<backend::User> user = currentUser(providers);
    if (!user)
        throw AppException(QStringLiteral("Nobody is signed in."));
    // Held here: the queries outlive any caller that lets go of the repository meanwhile.
    const std::shared_ptr<NoteRepository> repository = providers.read(noteRepository);
    co_return co_await _getRelatedNotes(*repository, user->id());
}

} // namespace hl
