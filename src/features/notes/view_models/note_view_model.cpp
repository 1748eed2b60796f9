/*
 * Passes fork and merge request operations on to the note repository and defines the providers
 * through which pages read notes, requests and relations. Accepting a request is the one operation
 * with several steps: acceptMergeRequest() words the failures, while merge() reads all the
 * versions involved, combines them, writes the note, checks the write and then marks the request.
 * Its order matters, because a failure after the note was written is answered by writing the old
 * note back.
 */
#include "features/notes/view_models/note_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/ref.h"
#include "features/notes/models/merge_request_model.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/view_models/merge_proposal.h"

#include <exception>

namespace hl {

QCoro::Task<EmptyValue> NoteViewModel::build()
{
    _noteRepository = ref().read(noteRepository);
    co_return EmptyValue{};
}

std::shared_ptr<NoteRepository> NoteViewModel::repository()
{
    // An operation may be called before build() has run, so the repository is fetched here on
    // first use and kept for later calls.
    if (!_noteRepository)
        _noteRepository = ref().read(noteRepository);
    return _noteRepository;
}

QCoro::Task<QString> NoteViewModel::createFork(QString creatorId, NoteModel note,
                                               std::optional<QString> originalNoteId)
{
    // The guard sits in the coroutine frame, so it is held across the await until the repository
    // has answered; the other operations do the same.
    const auto guard = keepAlive();
    const std::shared_ptr<NoteRepository> notes = repository();
    co_return co_await notes->createFork(note, creatorId, originalNoteId);
}

QCoro::Task<void> NoteViewModel::createMergeRequest(QString creatorId, QString description,
                                                    QString forkedNoteId,
                                                    std::optional<QString> originalNoteId,
                                                    QString previousVersionNoteId, QString title)
{
    const auto guard = keepAlive();
    const std::shared_ptr<NoteRepository> notes = repository();
    co_await notes->createMergeRequest(creatorId, description, forkedNoteId, originalNoteId,
                                       previousVersionNoteId, title);
}

QCoro::Task<void> NoteViewModel::rejectMergeRequest(QString mergeRequestId)
{
    const auto guard = keepAlive();
    const std::shared_ptr<NoteRepository> notes = repository();
    co_await notes->updateMergeRequestStatus(mergeRequestId, QStringLiteral("rejected"));
}

QCoro::Task<void> NoteViewModel::acceptMergeRequest(QString mergeRequestId, QString userId)
{
    const auto guard = keepAlive();
    std::exception_ptr failure;
    try {
        co_await merge(repository(), mergeRequestId, userId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever type merge() threw, callers see one AppException carrying the prefix and the text
    // of the cause; the cause itself goes no further than the log.
    if (failure) {
        const QString text = errorText(failure);
        printWarning(QStringLiteral("Merge request failed: ") + text);
        throw AppException(QStringLiteral("Failed to accept merge request: ") + text);
    }
}

QCoro::Task<void> NoteViewModel::merge(std::shared_ptr<NoteRepository> notes, QString mergeRequestId,
                                       QString userId)
{
    // From here to the merged copy there are only reads and checks, so a throw in this part leaves
    // both note and request as they were and needs no rollback.
    const MergeRequestModel request = co_await notes->getMergeRequest(mergeRequestId);
    if (request.status != QStringLiteral("open"))
        throw AppException(QStringLiteral("Cannot accept merge request that is not open"));
    const NoteModel proposal = co_await notes->getForkNote(request.forkedNoteId);
    if (!request.originalNoteId)
        throw AppException(QStringLiteral("The merge request names no note."));
    const NoteModel original = co_await notes->getNote(*request.originalNoteId);
    // Writes to another user's note change nothing without an error; refuse before writing instead
    // of reporting a merge that did not happen.
    if (original.creatorId != userId)
        throw AppException(QStringLiteral("Only the note's creator can accept its merge requests."));
    // Lines written since the request was made stay unless the proposal changes them too.
    const NoteModel snapshot = co_await notes->getForkNote(request.previousVersionNoteId);
    // Three versions go in: the snapshot from the time of the request as the common base, the note
    // as it stands now, and the proposed fork. The base is what tells a change made by the
    // proposal from one made in the note since.
    const MergedProposal text = mergeProposal(snapshot, original, proposal);
    if (text.conflict)
        throw AppException(mergeConflictText);

    // The note keeps its likes and creation time: only its text changes hands.
    NoteModel merged = original;
    // Title and content come from the merge, and sharing and forking are switched on whatever they
    // were before. The untouched `original` keeps the old values, which the rollback needs.
    merged.title = text.title;
    merged.content = text.content;
    merged.creatorId = userId;
    merged.isShared = true;
    merged.canFork = true;

    // Tells the failure path whether there is anything to undo. It stays false when the
    // conditional write throws or reports no written version; rolling back then would overwrite
    // the change somebody else just made.
    bool noteUpdated = false;
    std::exception_ptr failure;
    try {
        // Over the version read above only: a note changed meanwhile is merged again, not overwritten.
        const NoteUpdate written = co_await notes->updateNoteUnlessChanged(merged, userId);
        if (!written.writtenVersion)
            throw AppException(
                QStringLiteral("승인하는 사이에 노트가 변경되었습니다. 다시 확인한 뒤 승인해 주세요."));
        noteUpdated = true;
        // The write is confirmed by reading the note back: same id, and exactly the merged title
        // and content. An empty title counts as a failure too, so a merge that results in one is
        // rolled back.
        const NoteModel stored = co_await notes->getNote(*original.id);
        if (stored.title.isEmpty() || stored.id != original.id || stored.title != merged.title ||
            stored.content != merged.content)
            throw AppException(
                QStringLiteral("Note update verification failed: Updated note not found or invalid"));
        // The status follows the verified note, so the request does not say "merged" before the
        // note holds the merged text.
        co_await notes->updateMergeRequestStatus(request.id, QStringLiteral("merged"));
        // A status write the backend skipped (the request withdrawn meanwhile) must not leave the
        // note changed under a request that does not say so.
        const MergeRequestModel decided = co_await notes->getMergeRequest(request.id);
        if (decided.status != QStringLiteral("merged"))
            throw AppException(QStringLiteral("The merge request could not be marked as merged."));
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is kept here and the
        // rollback, which has to await, runs after the handler.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    printWarning(QStringLiteral("Error during merge transaction: ") + errorText(failure));
    if (noteUpdated) {
        std::exception_ptr rollbackFailure;
        try {
            // Writes the whole earlier note back, including its sharing and forking flags, not
            // just the text.
            co_await notes->updateNote(original, userId);
            printLine(QStringLiteral("Successfully rolled back to original note state"));
        } catch (...) {
            rollbackFailure = std::current_exception();
        }
        // When the rollback fails as well, its error replaces the first one for the caller, since
        // the note may now hold the merged text; the first one was already logged above.
        if (rollbackFailure) {
            printWarning(QStringLiteral("Rollback failed: ") + errorText(rollbackFailure));
            throw AppException(QStringLiteral("Critical: Merge failed and rollback failed"));
        }
    }
    // Even after a successful rollback the caller gets the first failure, because the merge did
    // not take place.
    std::rethrow_exception(failure);
}

// Each entry reads the repository once and follows its source until invalidated.

const NotifierProvider<NoteViewModel> noteProvider;

// Stream entries hand the repository their own ref.lifetime(), which ties the stream to the
// provider entry and not to a single reader.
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
        // The shared pointer is held in the coroutine frame, so the repository stays alive while
        // its answer is awaited.
        const std::shared_ptr<NoteRepository> notes = ref.read(noteRepository);
        co_return co_await notes->getMergeRequest(mergeRequestId);
    }};

const StreamProviderFamily<NoteModel, QString> selectedForkProvider{[](Ref &ref, QString forkId) {
    return ref.read(noteRepository)->streamForkNote(forkId, ref.lifetime());
}};

const StreamProviderFamily<NoteModel, QString> selectedNoteProvider{[](Ref &ref, QString noteId) {
    return ref.read(noteRepository)->streamNote(noteId, ref.lifetime());
}};

// Opens the same stream as selectedNoteProvider; the two differ only in disposal.
const StreamProviderFamily<NoteModel, QString> followedNoteProvider{
    [](Ref &ref, QString noteId) { return ref.read(noteRepository)->streamNote(noteId, ref.lifetime()); },
    Disposal::AutoDispose};

const StreamProviderFamily<bool, QString> noteSharedProvider{
    [](Ref &ref, QString noteId) {
        return ref.read(noteRepository)->streamNoteShared(noteId, ref.lifetime());
    },
    Disposal::AutoDispose};

const StreamProviderFamily<QList<NoteRelationModel>, QString> noteRelationsProvider{
    [](Ref &ref, QString userId) {
        return ref.read(noteRepository)->fetchNoteRelations(userId, ref.lifetime());
    }};

// Counted once per entry: links added later do not show until the entry is invalidated.
const FutureProviderFamily<qint64, QString> noteQuotesProvider{
    [](Ref &ref, QString noteId) -> QCoro::Task<qint64> {
        const std::shared_ptr<NoteRepository> notes = ref.read(noteRepository);
        co_return co_await notes->getQuotesCount(noteId);
    }};

} // namespace hl

#include "moc_note_view_model.cpp"
