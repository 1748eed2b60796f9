#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/provider.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/ai/models/chat_response_with_notes.h"
#include "features/notes/models/merge_request_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/models/note_relation_model.h"
#include "llm/chat_model.h"
#include "llm/memory/conversation_buffer_memory.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class NoteRepository;

// The notes workspace's view model: answers grounded on the user's notes, forks, merge requests and
// their acceptance. Its state carries no value; every operation reads what it needs from the backend.
class NoteViewModel : public AsyncNotifier<EmptyValue>
{
    Q_OBJECT
public:
    // ---- Answers from the user's notes ----
    // Builds the chat model of the display name `model` with the user's key into `_chat` and starts a
    // fresh own memory. Errors propagate.
    QCoro::Task<void> initializeChat(QString model, UserProfileModel profile);
    // Answers `query` from the notes `userId` may read: keywords, search, rating, then the answer in
    // pieces, each step carrying the whole answer so far and the chosen notes. The finished exchange is
    // saved into `memory`. An answer the model cut off ends with one step holding the text so far and a
    // notice saying it is incomplete; any failure ends the stream with one step holding the error text
    // and no notes. Both last steps are marked incomplete and leave `memory` as it was; nothing is
    // thrown. Nothing runs until the stream is iterated, and dropping it cancels.
    QCoro::AsyncGenerator<ChatResponseWithNotes>
    generateNoteBasedResponseStream(QString query, QString userId, QString model,
                                    std::shared_ptr<llm::ConversationBufferMemory> memory,
                                    std::optional<QString> webContext = std::nullopt);

    // ---- Forks and merge requests ----
    // A snapshot of `note` by `creatorId`; its id. Throws when it could not be stored.
    QCoro::Task<QString> createFork(QString creatorId, NoteModel note, std::optional<QString> originalNoteId);
    QCoro::Task<void> createMergeRequest(QString creatorId, QString description, QString forkedNoteId,
                                         std::optional<QString> originalNoteId, QString previousVersionNoteId,
                                         QString title);
    // Writes the proposed version over the shared note of `userId` (its creator) and marks the request
    // "merged"; lines the note gained since the request was made stay where the proposal leaves them
    // alone, and where both changed the same lines nothing is written. The note keeps its likes and
    // creation time. A failure after the note was written puts the note back as it was; every
    // failure is an AppException "Failed to accept merge request: ...".
    QCoro::Task<void> acceptMergeRequest(QString mergeRequestId, QString userId);
    QCoro::Task<void> rejectMergeRequest(QString mergeRequestId);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    std::shared_ptr<NoteRepository> repository();
    // The merge itself; its failures are worded by acceptMergeRequest.
    QCoro::Task<void> merge(std::shared_ptr<NoteRepository> repository, QString mergeRequestId,
                            QString userId);

    std::shared_ptr<NoteRepository> _noteRepository;
    // Shared with the calls that use it, so a later initializeChat() cannot pull it from under them.
    std::shared_ptr<llm::ChatModel> _chat;
    // Replaced by every initializeChat(); callers pass their own memory to the answer stream.
    llm::ConversationBufferMemory _memory;
};

// The one NoteViewModel of the container.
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
// Keyed by note id: the note while a page shows it, live; released with its last watcher.
extern const StreamProviderFamily<NoteModel, QString> followedNoteProvider;
// Keyed by note id: whether the note is still shared, live; released with its last watcher.
extern const StreamProviderFamily<bool, QString> noteSharedProvider;
// Keyed by user id: every link the user made, live.
extern const StreamProviderFamily<QList<NoteRelationModel>, QString> noteRelationsProvider;
// Keyed by note id: how many links point at the note; the error when it cannot be counted.
extern const FutureProviderFamily<qint64, QString> noteQuotesProvider;

} // namespace hl
