/*
 * Connects the notes repository to the pages through providers keyed by id. Stream families hand
 * over a repository stream together with the entry's lifetime, while future families await one
 * answer. The entries hold no logic of their own, so ordering and error texts come from the
 * repository.
 */
#include "features/notes/view_models/note_providers.h"

#include "features/notes/repo/note_repository_provider.h"

namespace hl {

// Each entry reads the repository once and follows its source until invalidated.

const NotifierProvider<NoteViewModel> noteProvider;

// The ref's lifetime goes along with the key, so the repository can tie the stream to this entry.
const StreamProviderFamily<QList<MergeRequestModel>, QString> mergeRequestsProvider{
    [](Ref &ref, QString noteId) {
        return ref.read(noteRepository)->streamMergeRequests(noteId, ref.lifetime());
    }};

const StreamProviderFamily<QList<MergeRequestModel>, QString> userMergeRequestsProvider{
    [](Ref &ref, QString userId) {
        return ref.read(noteRepository)->streamUserMergeRequests(userId, ref.lifetime());
    }};

const FutureProviderFamily<MergeRequestModel, QString> selectedMergeRequestProvider{
    [](Ref &ref, QString mergeRequestId) -> QCoro::Task<MergeRequestModel> {
        // Kept in a local so that the repository lives until the awaited read is done.
        const std::shared_ptr<NoteRepository> notes = ref.read(noteRepository);
        co_return co_await notes->getMergeRequest(mergeRequestId);
    }};

const StreamProviderFamily<NoteModel, QString> selectedForkProvider{[](Ref &ref, QString forkId) {
    return ref.read(noteRepository)->streamForkNote(forkId, ref.lifetime());
}};

const StreamProviderFamily<NoteModel, QString> selectedNoteProvider{[](Ref &ref, QString noteId) {
    return ref.read(noteRepository)->streamNote(noteId, ref.lifetime());
}};

// Despite its name, fetchNoteRelations() supplies a stream here, so the entry keeps following the
// links.
const StreamProviderFamily<QList<NoteRelationModel>, QString> noteRelationsProvider{
    [](Ref &ref, QString userId) {
        return ref.read(noteRepository)->fetchNoteRelations(userId, ref.lifetime());
    }};

// Nothing is caught here: an exception from the count would become the entry's error, so a
// fallback value has to come from the repository.
const FutureProviderFamily<qint64, QString> noteQuotesProvider{
    [](Ref &ref, QString noteId) -> QCoro::Task<qint64> {
        const std::shared_ptr<NoteRepository> notes = ref.read(noteRepository);
        co_return co_await notes->getQuotesCount(noteId);
    }};

} // namespace hl
