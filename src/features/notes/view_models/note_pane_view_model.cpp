/*
 * Keeps one open note's record, read-only flag and fork state in step while its writes run as
 * coroutines. Each operation takes what it needs from the providers, awaits the repository or the
 * notes view model, then updates the members and emits signals that the pane follows. The page can
 * go away during an await, so members are touched afterwards only when a QPointer to this object
 * still holds. Fork state lives in a store that may be shared with others and is looked up by note
 * id.
 */
#include "features/notes/view_models/note_pane_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "document/document_reader.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/view_models/merge_proposal.h"
#include "features/notes/view_models/note_pane_facts.h"
#include "features/notes/view_models/note_view_model.h"

#include <QDateTime>
#include <QPointer>

namespace hl {

namespace {

// For operations that cannot go on without a user; currentUserId() returns an empty id instead,
// for callers that only compare.
QString paneSignedInUserId(ProviderContainer &providers)
{
    const std::optional<backend::User> user = currentUser(providers);
    if (!user)
        throw AppException(QStringLiteral("No user is signed in."));
    return user->id();
}

} // namespace

// The read-only flag is computed from m_note and m_forkStates, so both must stay declared before
// m_readOnly in the class. A null store is replaced by one of this page's own.
NotePaneViewModel::NotePaneViewModel(ProviderContainer &providers, NoteModel note,
                                     std::shared_ptr<NoteForkStates> forkStates, QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_note(std::move(note))
    , m_forkStates(forkStates ? std::move(forkStates) : std::make_shared<NoteForkStates>())
    , m_readOnly(paneReadOnly(m_note, m_forkStates->_getNoteForkState(noteId())))
{
}

QString NotePaneViewModel::currentUserId() const
{
    const std::optional<backend::User> user = currentUser(m_providers);
    return user ? user->id() : QString();
}

bool NotePaneViewModel::isOwner() const
{
    const QString userId = currentUserId();
    // The empty check keeps a signed-out visitor from matching a note whose creator id is empty
    // too.
    return !userId.isEmpty() && userId == m_note.creatorId;
}

NoteForkState NotePaneViewModel::forkState() const
{
    return m_forkStates->_getNoteForkState(noteId());
}

bool NotePaneViewModel::isForkMode() const
{
    return m_forkStates->isForkMode(noteId());
}

void NotePaneViewModel::setReadOnly(bool readOnly)
{
    applyReadOnly(readOnly);
}

void NotePaneViewModel::applyReadOnly(bool readOnly)
{
    // An unchanged flag emits nothing, not even changed(), so callers that also changed the record
    // emit that themselves.
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    Q_EMIT readOnlyChanged(readOnly);
    Q_EMIT changed();
}

// Leaves the read-only flag as it is; a caller whose new record affects it must apply the flag
// separately.
void NotePaneViewModel::setNote(NoteModel note)
{
    m_note = std::move(note);
    Q_EMIT noteChanged(m_note);
    Q_EMIT changed();
}

QCoro::Task<void> NotePaneViewModel::_toggleShare()
{
    // A second call during a pending write returns at once, and a note without an id has no row to
    // update.
    if (m_sharePending || !m_note.id)
        co_return;
    const QPointer<NotePaneViewModel> self(this);
    // Throws before anything has been changed, so the snapshot below is not needed for this
    // failure.
    const QString userId = paneSignedInUserId(m_providers);
    const std::shared_ptr<NoteRepository> repository = m_providers.read(noteRepository);
    // The record, the flag and the fork state are copied before the change is shown, so that the
    // handler below can put all three back.
    const NoteModel before = m_note;
    const bool readOnlyBefore = m_readOnly;
    const NoteForkState forkBefore = forkState();
    // A copy: the hook may be replaced while it runs.
    const SaveHook saveFirst = before.isShared ? SaveHook() : m_saveBeforePublishing;

    NoteModel changedNote = m_note;
    changedNote.isShared = !before.isShared;
    changedNote.canFork = changedNote.isShared;
    // Fork mode ends before the read-only flag is worked out below. When publishing, the fork
    // state stays, and a note in fork mode remains editable.
    if (before.isShared)
        m_forkStates->_updateNoteForkState(noteId(), false);
    m_sharePending = true;
    m_note = changedNote;
    // Read-only before the save takes the editor's text, so that nothing typed meanwhile is left out.
    applyReadOnly(paneReadOnly(changedNote, forkState()));
    Q_EMIT changed();
    NoteModel written;
    try {
        // When this save throws, the sharing update is never reached and the note stays private in
        // its row.
        if (saveFirst)
            co_await saveFirst();
        // Only the two flags: the record's text may be older than the row's, which saves that keep
        // the pane open (a dropped picture, the save above) wrote meanwhile.
        written = co_await repository->updateNoteSharing(*before.id, changedNote.isShared, userId);
    } catch (...) {
        // The backend's words are for the log; the pane says it in the product's.
        qCWarning(logArea()).noquote()
            << QStringLiteral("Error toggling share status: ") + errorText(std::current_exception());
        // The rollback needs a living page, but the exception goes on to the caller either way.
        if (self) {
            m_sharePending = false;
            m_forkStates->_updateNoteForkState(noteId(), forkBefore.isForkMode, forkBefore.tempContent);
            m_note = before;
            applyReadOnly(readOnlyBefore);
            Q_EMIT changed();
        }
        throw;
    }
    if (!self)
        co_return;
    // The read-only flag was already applied before the write, so only the record is replaced by
    // the stored row.
    m_sharePending = false;
    setNote(std::move(written));
}

QCoro::Task<void> NotePaneViewModel::_handleLike()
{
    if (!m_note.id)
        co_return;
    const QPointer<NotePaneViewModel> self(this);
    const QString id = *m_note.id;
    const std::shared_ptr<NoteRepository> repository = m_providers.read(noteRepository);
    // A failure goes to the caller, which logs it and tells the user.
    const QString userId = paneSignedInUserId(m_providers);
    co_await repository->toggleNoteLike(id, userId);
    // Read again after the toggle so that the page shows the stored count, not one worked out
    // locally.
    NoteModel loaded = co_await repository->getNote(id);
    // The answer belongs to the note asked about, so it is dropped when the page is gone or its
    // record has another id.
    if (!self || noteId() != id)
        co_return;
    setNote(std::move(loaded));
}

void NotePaneViewModel::startFork(QJsonArray document)
{
    // Fork mode is entered before the signals go out: if replacing the document leads to
    // documentEdited(), that call keeps the copy and does not lock the editor again.
    m_forkStates->startFork(noteId(), document);
    // Set directly and announced below even when it was already false, as on a restart of the
    // fork.
    m_readOnly = false;
    Q_EMIT editorReplaced(document, false);
    Q_EMIT readOnlyChanged(false);
    Q_EMIT changed();
}

void NotePaneViewModel::documentEdited(TypedWorkingCopy typed)
{
    if (isForkMode()) {
        m_forkStates->keepTypedCopy(noteId(), std::move(typed));
        return;
    }
    // Brings back the read-only flag if setReadOnly() had opened a shared note for typing; a
    // private note is left alone.
    if (m_note.isShared)
        applyReadOnly(true);
}

QCoro::Task<bool> NotePaneViewModel::submitMergeRequest(QMap<QString, QString> values,
                                                        QString editorPlainText)
{
    // Taken by value before the first await, so edits made while the request is being sent are not
    // part of it.
    const NoteForkState state = forkState();
    if (!m_note.id || !state.isForkMode || !state.tempContent)
        co_return false;
    const QPointer<NotePaneViewModel> self(this);
    const QString id = *m_note.id;
    const QString userId = paneSignedInUserId(m_providers);
    const QPointer<NoteViewModel> notes = m_providers.notifier(noteProvider);
    const std::shared_ptr<NoteRepository> repository = m_providers.read(noteRepository);

    // The request is made against the note as stored now, whatever this page last read of it; the
    // fork's edits go onto it when the note changed since the fork began.
    const NoteModel stored = co_await repository->getNote(id);
    // Takes the fork's base, the row as it is now and the working copy. Without a recorded base
    // the stored content stands in for it, so the row counts as unchanged since the fork began.
    const std::optional<QJsonArray> proposedContent =
        rebaseWorkingCopy(state.baseContent.value_or(stored.content), stored.content, *state.tempContent);
    // Thrown before the first write, so a conflict leaves nothing stored.
    if (!proposedContent)
        throw AppException(forkConflictText);
    NoteModel previous;
    previous.title = stored.title;
    previous.content = stored.content;
    previous.creatorId = userId;
    previous.createdAt = QDateTime::currentDateTime();
    // Starts as a copy, so both versions carry the same user and creation time and differ only in
    // content and title.
    NoteModel proposed = previous;
    proposed.content = *proposedContent;
    // The editor's text matches the proposal only if the rebase left the working copy as it was.
    // Otherwise the title is read from the combined document, whose first line may differ from the
    // editor's.
    proposed.title = proposedContent == state.tempContent
                         ? firstLineTitle(editorPlainText)
                         : firstLineTitle(document::readDocument(*proposedContent).document.plainText());

    // The notes view model is held weakly and may go during an await, so it is checked again
    // before each use.
    if (!notes)
        throw AppException(QStringLiteral("The notes workspace is gone."));
    QString previousId;
    try {
        // Both versions are stored before the request, which needs their ids. A failure here
        // reaches the caller as the fixed text below, without the original error.
        previousId = co_await notes->createFork(userId, previous, id);
    } catch (...) {
        throw AppException(QStringLiteral("Failed to save original version"));
    }
    if (!notes)
        throw AppException(QStringLiteral("The notes workspace is gone."));
    const QString proposedId = co_await notes->createFork(userId, proposed, id);
    if (!notes)
        throw AppException(QStringLiteral("The notes workspace is gone."));
    const QString typedTitle = values.value(QStringLiteral("title"));
    const QString typedDescription = values.value(QStringLiteral("description"));
    // Named, not built inside the co_await: the compiler mishandles temporaries made there.
    const QString title = typedTitle.isEmpty() ? QStringLiteral("Untitled") : typedTitle;
    const QString description =
        typedDescription.isEmpty() ? QStringLiteral("No description provided") : typedDescription;
    co_await notes->createMergeRequest(userId, description, proposedId, id, previousId, title);
    // The request exists by now, so the result is true even when the page is gone.
    if (!self)
        co_return true;
    // Uses the id kept from the start, so the fork that was sent is the one that ends, whatever
    // note the record holds now.
    m_forkStates->_updateNoteForkState(id, false);
    if (noteId() == id) {
        m_note = stored;
        Q_EMIT noteReloaded(m_note);
    }
    // Set directly, so that the signals below go out with the replaced document even if the flag
    // was already true.
    m_readOnly = true;
    Q_EMIT editorReplaced(m_note.content, true);
    Q_EMIT readOnlyChanged(true);
    Q_EMIT changed();
    co_return true;
}

void NotePaneViewModel::followStoredRow(const NoteModel &note)
{
    // Rows of other notes are ignored, and so is a row without an id, which would otherwise match
    // a record that has none.
    if (!note.id || note.id != m_note.id)
        return;
    m_note = note;
    applyReadOnly(paneReadOnly(m_note, forkState()));
    Q_EMIT changed();
}

QCoro::Task<void> NotePaneViewModel::reloadNote()
{
    if (!m_note.id)
        co_return;
    const QPointer<NotePaneViewModel> self(this);
    const QString id = *m_note.id;
    const std::shared_ptr<NoteRepository> repository = m_providers.read(noteRepository);
    NoteModel loaded = co_await repository->getNote(id);
    if (!self || noteId() != id)
        co_return;
    m_note = std::move(loaded);
    // Listeners get the new row before the editor is told to replace its document, so their record
    // is current by then.
    Q_EMIT noteReloaded(m_note);
    // Worked out from the new row and the current fork state, so a shared note still in fork mode
    // stays editable.
    m_readOnly = paneReadOnly(m_note, forkState());
    Q_EMIT editorReplaced(m_note.content, m_readOnly);
    Q_EMIT readOnlyChanged(m_readOnly);
    Q_EMIT changed();
}

} // namespace hl

#include "moc_note_pane_view_model.cpp"
