/*
 * Runs the life of the note open in the editor: loading its document, following edits, saving
 * them, and keeping a recovery copy of unsaved typing. openNote fills m_open under a new
 * generation; edits mark it and start a timer. A save takes a snapshot, waits its turn, uploads
 * pictures, writes the row against the version in m_stored, and touches m_open only if the
 * generation still matches. m_stored holds the last known content and version by note id, and
 * unsaved changes are measured against it. Several coroutines keep a QPointer to the session,
 * which may be gone when they resume.
 */
#include "features/notes/view_models/note_editor_session.h"

#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "document/document_reader.h"
#include "document/normalized_document.h"
#include "features/notes/models/note_relation_model.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/services/note_image_storage.h"
#include "features/notes/services/note_recovery_store.h"
#include "features/notes/view_models/note_save_failure.h"
#include "features/notes/view_models/note_view_model.h"
#include "ui/richtext/image_store.h"
#include "ui/richtext/rich_text_controller.h"

#include <QCoroSignal>

#include <exception>

namespace hl {

namespace {

const int recoveryDelayMs = 1500;
const qsizetype recentDocumentsKept = 4;

QString referencedNoteNotFound()
{
    return QStringLiteral("참조된 노트를 찾을 수 없습니다.");
}

// The form in which stored content is compared with what the editor holds. documentOf, which feeds
// the editor, reads content without the normalizing step.
document::NoteDocument storedDocumentOf(const QJsonArray &content)
{
    return document::normalized(document::readDocument(content).document);
}

// A session that is already gone has nothing to save, so the task ends quietly. One that goes
// during a failing save leaves the notice without a text.
QCoro::Task<void> saveThroughSession(QPointer<NoteEditorSession> session)
{
    if (!session)
        co_return;
    // A failed save keeps the selection, and so the typing, where it is; the user was told
    // (saveFailed) and the log has the detail.
    const bool saved = co_await session->saveNote();
    if (!saved)
        throw NoticedFailure::told(Notice::failure(session ? session->lastSaveFailure() : QString()),
                                   nullptr);
}

// Ends the running save's turn however the save leaves, unless the session went meanwhile.
class SaveTurn
{
public:
    explicit SaveTurn(std::function<void()> end) : m_end(std::move(end)) {}
    // Running in the destructor covers an early co_return and an exception alike; a turn left open
    // would keep later saves waiting.
    ~SaveTurn() { m_end(); }
    // A copy would end the same turn twice and count one pending save down twice.
    SaveTurn(const SaveTurn &) = delete;
    SaveTurn &operator=(const SaveTurn &) = delete;

private:
    std::function<void()> m_end;
};

} // namespace

// The promise that saving once more overwrites the change holds because takeChangedRow records the
// newer version before it reports this text.
const QString NoteEditorSession::changedElsewhereText = QStringLiteral(
    "이 노트가 다른 곳에서 변경되어 저장하지 않았습니다. 입력한 내용은 편집기에 그대로 있으며, "
    "한 번 더 저장하면 변경된 내용을 덮어씁니다.");

NoteEditorSession::NoteEditorSession(ProviderContainer &providers, QString currentUserId, QObject *parent)
    : NoteEditorSession(providers, std::move(currentUserId), NoteRecoveryStore(), parent)
{
}

NoteEditorSession::NoteEditorSession(ProviderContainer &providers, QString currentUserId,
                                     NoteRecoveryStore recovery, QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_notes(providers.read(noteRepository))
    , m_images(providers.read(noteImageStorage))
    , m_currentUserId(std::move(currentUserId))
    , m_recovery(std::make_unique<NoteRecoveryStore>(std::move(recovery)))
{
    m_recoveryTimer.setSingleShot(true);
    m_recoveryTimer.setInterval(recoveryDelayMs);
    connect(&m_recoveryTimer, &QTimer::timeout, this, &NoteEditorSession::writeRecoveryCopy);
}

NoteEditorSession::~NoteEditorSession()
{
    // Held input comes first: taking it can count as an edit and start the timer, and a copy is
    // written only while the timer is active.
    takeHeldInput();
    if (m_recoveryTimer.isActive())
        writeRecoveryCopy();
}

// ---- The open note ----

const NoteEditorSession::OpenNote *NoteEditorSession::liveNote() const
{
    // m_open can outlast its editor. A note whose controller is gone counts as not open here,
    // though m_open still holds its row.
    if (!m_open || !m_open->controller)
        return nullptr;
    return &*m_open;
}

void NoteEditorSession::openNote(richtext::RichTextController &controller, const NoteModel &note,
                                 NoteOpening opening, bool forkMode,
                                 const std::optional<QJsonArray> &forkContent)
{
    // The previous note is closed while its controller still shows its text, so that its held
    // input and recovery copy are taken from the right document.
    closeNote();
    // A note listed without its text shows nothing to edit: typing there would be saved over the
    // stored text.
    const bool readOnly = !note.contentRead || isNoteReadOnly(note, opening, forkMode, m_currentUserId);
    controller.setDocument(documentOf(note.content));
    controller.setReadOnly(readOnly);
    // The comparison text is left out and worked out by storedTextOf when first needed, which
    // spares the opening of a long note that work.
    if (note.id)
        m_stored.insert(*note.id, StoredForm{.content = note.content, .version = note.updatedAt});
    const bool forkContentShown = forkMode && forkContent;
    // The fork's content replaces the text on screen while m_stored keeps the note's own. Since
    // the two can differ from the start, the note opens marked as edited.
    if (forkContentShown)
        controller.setDocument(document::readDocument(*forkContent).document);
    // The generation rises with each opening, so a save begun in an earlier one, even of the same
    // note, can tell that m_open is no longer the one it was taken from.
    m_open = OpenNote{.controller = &controller,
                      .note = note,
                      .opening = opening,
                      .forkMode = forkMode,
                      .readOnly = readOnly,
                      .generation = ++m_generation,
                      .edited = forkContentShown};
    // Connected after the documents above are set, so that loading them does not count as an edit.
    m_editedConnection =
        connect(&controller, &richtext::RichTextController::changed, this, &NoteEditorSession::onEdited);
    // Comes after m_open is filled, because the offer depends on its readOnly flag.
    offerRecoveryCopy(note);
}

void NoteEditorSession::takeHeldInput()
{
    // Typed while a long note loads and still held by the editor: it is edited in now, while the
    // note is open and its edits are followed.
    if (liveNote())
        m_open->controller->takeHeldInput();
}

void NoteEditorSession::closeNote()
{
    // Must run before the timer is looked at and before the disconnect, or the last typing would
    // be neither followed nor copied.
    takeHeldInput();
    // Typing that no save wrote keeps its copy.
    if (m_recoveryTimer.isActive())
        writeRecoveryCopy();
    m_recoveryTimer.stop();
    disconnect(m_editedConnection);
    // Just the offer in memory is dropped. The store keeps its copy, so the next opening of the
    // note can offer it again.
    m_offeredRecovery.reset();
    m_open.reset();
}

std::optional<NoteModel> NoteEditorSession::openedNote() const
{
    const OpenNote *open = liveNote();
    if (!open)
        return std::nullopt;
    return open->note;
}

bool NoteEditorSession::isReadOnly() const
{
    const OpenNote *open = liveNote();
    return open && open->readOnly;
}

bool NoteEditorSession::hasUnsavedChanges() const
{
    const OpenNote *open = liveNote();
    if (!open || !open->note.id || !open->edited)
        return false;
    // The edited flag alone is not enough: typing that was undone gives the stored text again and
    // counts as no change.
    return open->controller->document().comparisonText() != storedTextOf(*open->note.id);
}

void NoteEditorSession::takeStoredColumns(const NoteModel &note)
{
    if (!m_open || !note.id || m_open->note.id != note.id)
        return;
    // Title, text and version stay those of the open note while the other columns are taken over.
    // m_stored is left alone too, so the next save still names the version the typing was based
    // on, and a text changed elsewhere is noticed instead of overwritten.
    const NoteModel text = m_open->note;
    m_open->note = note;
    m_open->note.title = text.title;
    m_open->note.content = text.content;
    m_open->note.updatedAt = text.updatedAt;
}

void NoteEditorSession::takeStoredNote(const NoteModel &note)
{
    // With typing at stake, only the columns beside the text are taken. Otherwise the whole row
    // replaces what is shown.
    if (note.id && m_open && m_open->note.id == note.id && hasUnsavedChanges()) {
        takeStoredColumns(note);
        return;
    }
    takeRow(note, false);
}

void NoteEditorSession::takeSharedRow(const NoteModel &note)
{
    // A fork's working copy stays as typed; its request is put onto the note as stored by then.
    takeRow(note, true);
}

void NoteEditorSession::takeRow(const NoteModel &note, bool keepForkCopy)
{
    if (!note.id)
        return;
    // A note that is neither open nor in m_stored is ignored; its content is recorded when it is
    // opened. A closed one that is known gets its stored form refreshed.
    const bool isOpen = m_open && m_open->note.id == note.id;
    if (isOpen || m_stored.contains(*note.id))
        m_stored.insert(*note.id, StoredForm{.content = note.content, .version = note.updatedAt});
    if (!isOpen)
        return;
    m_open->note = note;
    richtext::RichTextController *controller = m_open->controller;
    if (!controller || (keepForkCopy && m_open->forkMode))
        return;
    // Nothing typed is lost: the editor held the older text unchanged, or typing of another user's
    // note, which is never saved from here.
    if (controller->document().comparisonText() != storedTextOf(*note.id))
        controller->setDocument(documentOf(note.content));
    // Reset after setDocument, because the change signal is still connected here and could mark
    // the freshly loaded text as edited and start the timer.
    m_open->edited = false;
    m_recoveryTimer.stop();
}

// ---- Saving ----

std::optional<NoteEditorSession::SaveSnapshot> NoteEditorSession::takeSnapshot(bool full) const
{
    // An empty snapshot means there is nothing to write. The cheap flags are tested first;
    // building and comparing the whole document comes last.
    const OpenNote *open = liveNote();
    if (!open || !open->note.id || !open->edited || !isNoteWritable(open->note, open->forkMode))
        return std::nullopt;
    // Another user's note is never written from here: a fork of it travels as a merge request, and a
    // write the backend skips must not pass for a save.
    if (open->note.creatorId != m_currentUserId)
        return std::nullopt;
    document::NoteDocument current = open->controller->document();
    QString text = current.comparisonText();
    if (text == storedTextOf(*open->note.id))
        return std::nullopt;
    // The snapshot is a copy, so typing may go on during the save. full decides whether the title
    // is written and whether uploaded pictures are loaded back into the editor.
    return SaveSnapshot{.note = open->note,
                        .document = std::move(current),
                        .text = std::move(text),
                        .generation = open->generation,
                        .full = full};
}

QCoro::Task<bool> NoteEditorSession::saveNote()
{
    // Brings in keystrokes the editor still holds, so that they are part of the snapshot. The
    // result is also true when no snapshot was due, as with an unchanged or read-only note.
    takeHeldInput();
    std::optional<SaveSnapshot> snapshot = takeSnapshot(true);
    if (!snapshot)
        co_return true;
    co_return co_await writeSnapshot(std::move(*snapshot));
}

QCoro::Task<bool> NoteEditorSession::persistNoteIfDirty()
{
    takeHeldInput();
    // Unlike saveNote this writes the text under the title the note already has, and leaves the
    // editor's document as it is.
    std::optional<SaveSnapshot> snapshot = takeSnapshot(false);
    if (!snapshot)
        co_return true;
    co_return co_await writeSnapshot(std::move(*snapshot));
}

QCoro::Task<bool> NoteEditorSession::saveBeforeExit()
{
    const QPointer<NoteEditorSession> self(this);
    const bool saved = co_await saveNote();
    // Saves started earlier (a dropped picture's, a link's) are writes the user expects to be done.
    while (self && m_pendingSaves > 0)
        co_await qCoro(this, &NoteEditorSession::saveTurnEnded);
    // Typing may have gone on during the waits, so a successful save is not enough: the editor
    // must also match the stored text now.
    co_return saved &&self && !hasUnsavedChanges();
}

QCoro::Task<void> NoteEditorSession::saveNoteWrapper()
{
    if (!liveNote())
        co_return;
    const bool saved = co_await saveNote();
    if (saved)
        printLine(QStringLiteral("Note saved via global callback"));
}

std::function<QCoro::Task<void>()> NoteEditorSession::saveOpenContentHook()
{
    // The hook may be kept longer than the session, so it holds a pointer that empties itself
    // instead of this.
    const QPointer<NoteEditorSession> self(this);
    return [self] {
        return saveThroughSession(self);
    };
}

QCoro::Task<void> NoteEditorSession::waitForTurn()
{
    // A loop, because one signal wakes all who wait: if B and C wait for A, the first to resume
    // sets the flag, and the other finds it set and waits again.
    while (m_saveRunning)
        co_await qCoro(this, &NoteEditorSession::saveTurnEnded);
    m_saveRunning = true;
}

void NoteEditorSession::endTurn()
{
    m_saveRunning = false;
    Q_EMIT saveTurnEnded();
}

QCoro::Task<bool> NoteEditorSession::writeSnapshot(SaveSnapshot snapshot)
{
    const QPointer<NoteEditorSession> self(this);
    // Copied before the first wait: the repository and the ids must still be there for the write
    // when the session is destroyed meanwhile.
    const std::shared_ptr<NoteRepository> notes = m_notes;
    const QString userId = m_currentUserId;
    const QString noteId = *snapshot.note.id;
    // Counted before waiting, so that saveBeforeExit also waits for saves that are still queued.
    ++m_pendingSaves;
    co_await waitForTurn();
    if (!self)
        co_return false;
    // Made as soon as the turn is held, so the returns below give it back.
    const SaveTurn turn([self] {
        if (self) {
            // Lowered before endTurn emits, because saveBeforeExit wakes on that signal and reads
            // the count.
            --self->m_pendingSaves;
            self->endTurn();
        }
    });
    // A save that ran meanwhile may have written this very document.
    if (snapshot.text == storedTextOf(noteId))
        co_return true;

    NoteModel note = snapshot.note;
    if (snapshot.full)
        note.title = snapshot.document.title();
    // Saves run in turn: this one replaces the version the last one wrote or the note was loaded with.
    note.updatedAt = m_stored.value(noteId).version;
    std::optional<document::NoteDocument> uploaded;
    NoteUpdate outcome;
    try {
        // Pictures go up before the row is written, so the stored text names their uploaded
        // addresses. The result is empty when no picture had to be replaced.
        uploaded = co_await withUploadedImages(snapshot.document);
        note.content = uploaded ? uploaded->toJson() : snapshot.document.toJson();
        outcome = co_await notes->updateNoteUnlessChanged(note, userId);
    } catch (...) {
        // The backend's words are for the log; the bar says it in the product's.
        qCWarning(logArea).noquote() << QStringLiteral("Error saving note: ") +
                                            errorText(std::current_exception());
        if (self)
            self->reportSaveFailure(noteSaveFailureText(std::current_exception()));
        co_return false;
    }
    // With the session gone there is no state to update; the result still says whether the row was
    // written, since outcome.current holds a row that was changed elsewhere.
    if (!self)
        co_return !outcome.current;
    const bool imagesChanged = uploaded.has_value();
    const QString savedText = imagesChanged ? uploaded->comparisonText() : snapshot.text;
    if (outcome.current)
        co_return takeChangedRow(*outcome.current, savedText);
    if (outcome.writtenVersion)
        note.updatedAt = outcome.writtenVersion;
    // From here on the written text and version are the base for comparisons and for the next
    // save, even if the note was closed in the meantime.
    m_stored.insert(
        noteId,
        StoredForm{.content = note.content, .text = savedText, .textKnown = true, .version = note.updatedAt});
    // Keeps the finished document beside its content, so that opening the note again need not read
    // it anew.
    rememberDocument(note.content, uploaded ? *uploaded : snapshot.document);
    // False when the note was closed or opened again during the save. The new opening then keeps
    // its own row and flags.
    if (m_open && m_open->generation == snapshot.generation) {
        m_open->note.content = note.content;
        m_open->note.updatedAt = note.updatedAt;
        if (snapshot.full)
            m_open->note.title = note.title;
        if (snapshot.full && imagesChanged)
            loadBack(snapshot, *uploaded);
        // Checked after loadBack, which may have changed the editor's document. If the user typed
        // during the save the texts differ, and the edited flag, the timer and the recovery copy
        // stay for the next save.
        if (m_open->controller && m_open->controller->document().comparisonText() == savedText) {
            m_open->edited = false;
            m_recoveryTimer.stop();
            m_recovery->remove(noteId);
        }
    }
    Q_EMIT noteSaved(note);
    co_return true;
}

// Handles a write that was refused because the row had changed. Suppose the typing was based on
// version 1 and the row is at version 2: version 2 is recorded and the save reported as failed, so
// that a second save replaces version 2. The typed text stays in the editor throughout.
bool NoteEditorSession::takeChangedRow(const NoteModel &current, const QString &savedText)
{
    const QString noteId = *current.id;
    const QString currentText = storedDocumentOf(current.content).comparisonText();
    // The next save replaces this version: after the warning below, writing the typing is the
    // user's choice.
    m_stored.insert(noteId, StoredForm{.content = current.content,
                                       .text = currentText,
                                       .textKnown = true,
                                       .version = current.updatedAt});
    const bool isOpen = m_open && m_open->note.id == noteId;
    if (isOpen)
        m_open->note = current;
    Q_EMIT storedNoteChanged(current);
    // The other change stored the very same text, so nothing is left to write and the save counts
    // as done.
    if (currentText == savedText) {
        if (isOpen && m_open->controller && m_open->controller->document().comparisonText() == currentText) {
            m_open->edited = false;
            m_recoveryTimer.stop();
            m_recovery->remove(noteId);
        }
        return true;
    }
    printWarning(QStringLiteral("Error saving note: the note changed elsewhere (") + noteId + u')');
    reportSaveFailure(changedElsewhereText);
    return false;
}

void NoteEditorSession::reportSaveFailure(const QString &message)
{
    // Kept beside the signal because saveThroughSession reads it afterwards to build the notice it
    // throws. It is set first so that a listener already sees the new text.
    m_lastSaveFailure = message;
    Q_EMIT saveFailed(Notice::failure(message));
}

void NoteEditorSession::loadBack(const SaveSnapshot &snapshot, const document::NoteDocument &saved)
{
    richtext::RichTextController *controller = m_open->controller;
    // Typing made while the save ran stays; the next save writes it (reusing the uploaded pictures).
    if (!controller || controller->document().comparisonText() != snapshot.text)
        return;
    // Read before setDocument, which replaces the text the offsets refer to.
    const int base = controller->baseOffset();
    const int extent = controller->extentOffset();
    controller->setDocument(saved);
    // The new document may be shorter: with a length of 10, an old offset of 12 is brought back to
    // 9.
    const int last = controller->length() - 1;
    controller->updateSelection(std::clamp(base, 0, last), std::clamp(extent, 0, last));
}

// Returns the document with its local pictures replaced by uploaded addresses, or nothing if there
// were none to replace. One picture that cannot be uploaded fails the whole save, so no row is
// written that points to a local file.
QCoro::Task<std::optional<document::NoteDocument>>
NoteEditorSession::withUploadedImages(document::NoteDocument document)
{
    bool replaced = false;
    const QPointer<NoteEditorSession> self(this);
    const std::shared_ptr<NoteImageStorage> images = m_images;
    QList<document::DeltaOperation> operations = document.operations();
    for (document::DeltaOperation &operation : operations) {
        if (!operation.isEmbed() || !operation.insertEmbed().isImage())
            continue;
        const QString source = operation.insertEmbed().text();
        // A web address is already reachable from elsewhere and stays as it is.
        if (source.startsWith(QStringLiteral("http")))
            continue;
        const QString fileName = source.section(u'/', -1);
        // Only files dropped in this session are uploaded. A path that came in with the text, for
        // example from a recovery copy, is refused.
        if (!self || !m_droppedFiles.contains(source))
            throw AppException(QStringLiteral("이미지를 업로드하지 못했습니다: ") + fileName);
        // An address from an earlier upload is used again, so a save repeated after a failed write
        // does not send the same picture twice.
        QString url = m_uploadedImages.value(source);
        if (url.isEmpty()) {
            try {
                url = co_await images->upload(source);
            } catch (...) {
                printWarning(QStringLiteral("Error uploading image to Supabase: ") +
                             errorText(std::current_exception()));
                throw AppException(QStringLiteral("이미지를 업로드하지 못했습니다: ") + fileName);
            }
            // Checked before m_uploadedImages is touched, which is gone with the session. The
            // exception ends up in writeSnapshot as a failed save.
            if (!self)
                throw AppException(QStringLiteral("The notes page closed during the upload"));
            m_uploadedImages.insert(source, url);
        }
        // The attributes are carried over, so the picture keeps its formatting.
        operation = document::DeltaOperation::embed(document::Embed::image(url), operation.attributes());
        replaced = true;
    }
    if (!replaced)
        co_return std::nullopt;
    std::optional<document::NoteDocument> result(document::NoteDocument(std::move(operations)));
    co_return result;
}

// ---- Pictures ----

bool NoteEditorSession::dropFiles(const QStringList &paths, const QString &firstMimeType)
{
    const OpenNote *open = liveNote();
    if (!open || paths.isEmpty())
        return false;
    // Only the first file of a drop is taken.
    const QString path = paths.first();
    if (!NoteImageStorage::isAcceptedImageFile(path)) {
        const QString mime = firstMimeType.isEmpty() ? QStringLiteral("null") : firstMimeType;
        Q_EMIT messageRequested(Notice::failure(QStringLiteral("지원되는 이미지 형식이 아닙니다: ") + mime +
                                                u", " + path.section(u'/', -1)));
        return false;
    }
    // A read-only note is never saved: its picture would vanish, so it does not take one.
    if (open->readOnly)
        return false;
    // Both registrations come before the picture is inserted: m_droppedFiles lets the save upload
    // the path, and the image store is told to allow it.
    m_droppedFiles.insert(path);
    m_providers.read(richtext::imageStoreProvider)->allowDroppedFile(path);
    richtext::RichTextController &controller = *open->controller;
    int start = controller.selectionStart();
    int length = controller.selectionEnd() - start;
    // The first line is the note's title, which holds no picture: one dropped there gets a line of
    // its own right below it.
    const int titleEnd = int(controller.plainText().indexOf(u'\n'));
    // With the text "Trip\nDay" the title ends at 4. A drop at 2 adds a line break at 4 and moves
    // the picture to 5, the new empty line. The length becomes 0 so that a selection in the title
    // is not replaced.
    if (start <= titleEnd) {
        controller.insertLineBreak(titleEnd, 0);
        start = titleEnd + 1;
        length = 0;
    }
    controller.insertPictureOnItsOwnLine(start, length, document::Embed::image(path));
    // The upload is part of this save, which goes on in the background while the call returns.
    spawn(saveNote(), QStringLiteral("Error inserting image: "));
    Q_EMIT messageRequested(Notice::success(QStringLiteral("이미지가 삽입되었습니다.")));
    return true;
}

// ---- Links ----

std::optional<int> NoteEditorSession::linkPickerOffset() const
{
    const OpenNote *open = liveNote();
    if (!open || open->readOnly)
        return std::nullopt;
    // The qualifier is needed: without it the name would find this member function, which takes no
    // arguments.
    return hl::linkPickerOffset(open->controller->plainText(), open->controller->baseOffset());
}

void NoteEditorSession::insertLink(NoteLinkKind kind, const NoteLinkTarget &target, int offset)
{
    const OpenNote *open = liveNote();
    if (!open || open->readOnly || !open->note.id || offset < 1)
        return;
    // The character before the offset gives way to the link. With offset 5 the one at 4 is
    // replaced, and the caret stays at 5, just after the embed, which takes one position. An
    // offset below 1 has no such character and was turned away above.
    open->controller->replaceEmbed(offset - 1, 1, noteLinkEmbed(kind, target.name), {}, offset);
    spawn(createNoteRelation(*open->note.id, target.id), QStringLiteral("Error creating note relation: "));
    if (kind == NoteLinkKind::Canvas)
        printLine(QStringLiteral("Canvas link inserted: ") + target.name +
                  QStringLiteral(" and relation created"));
    else if (kind == NoteLinkKind::Pdf)
        printLine(QStringLiteral("PDF link inserted: ") + target.name +
                  QStringLiteral(" and relation created"));
}

QCoro::Task<void> NoteEditorSession::createNoteRelation(QString sourceNoteId, QString targetId)
{
    const QPointer<NoteEditorSession> self(this);
    const std::shared_ptr<NoteRepository> notes = m_notes;
    NoteRelationModel relation;
    relation.sourceNoteId = sourceNoteId;
    relation.targetNoteId = targetId;
    relation.creatorId = m_currentUserId;
    try {
        co_await notes->createNoteRelation(relation);
    } catch (...) {
        // The link stays in the text; the user learns that the graph and the quote count lack it.
        qCWarning(logArea).noquote() << QStringLiteral("Error creating note relation: ") +
                                            errorText(std::current_exception());
        if (self)
            Q_EMIT self->messageRequested(
                Notice::failure(QStringLiteral("Error ... can't update.. 링크는 노트에 남았지만 노트 관계를 "
                                               "저장하지 못했습니다. 링크를 다시 넣어 주세요.")));
        co_return;
    }
    // Emitted after the write succeeded, so listeners that read the relations again find the new
    // one.
    if (self)
        Q_EMIT self->relationRecorded();
}

QCoro::Task<std::optional<NoteModel>> NoteEditorSession::findNoteByTitle(QString title)
{
    const QPointer<NoteEditorSession> self(this);
    const std::shared_ptr<NoteRepository> notes = m_notes;
    const QList<NoteModel> accessible = co_await notes->fetchAllAccessibleNotes(m_currentUserId);
    std::optional<NoteModel> found = findNoteByLowerTitle(accessible, title);
    // Only the message needs the session; the result is returned even if it is gone. A failed
    // fetch is not caught here and reaches the caller.
    if (!found && self)
        Q_EMIT self->messageRequested(Notice::failure(referencedNoteNotFound()));
    co_return found;
}

std::optional<NoteLinkTarget> NoteEditorSession::resolveLinkTarget(NoteLinkKind kind,
                                                                   const QList<NoteLinkTarget> &targets,
                                                                   const QString &name)
{
    std::optional<NoteLinkTarget> found = findLinkTargetByName(targets, name);
    if (!found) {
        Q_EMIT messageRequested(
            Notice::failure(kind == NoteLinkKind::Pdf      ? QStringLiteral("Referenced PDF not found")
                            : kind == NoteLinkKind::Canvas ? QStringLiteral("Referenced canvas not found")
                                                           : referencedNoteNotFound()));
    }
    return found;
}

QCoro::Task<std::optional<NoteModel>> NoteEditorSession::navigateToNote(QString noteId,
                                                                        QList<NoteModel> notes)
{
    const QPointer<NoteEditorSession> self(this);
    const std::shared_ptr<NoteRepository> repository = m_notes;
    // Takes the open note's document now; the write goes on while the next note opens.
    spawn(persistNoteIfDirty(), QStringLiteral("Error saving note: "));
    std::optional<NoteModel> target;
    // The list at hand is searched first, and the repository is asked only when the note is not in
    // it. A note without an id cannot match.
    for (const NoteModel &note : notes) {
        if (note.id == noteId) {
            target = note;
            break;
        }
    }
    if (!target) {
        const QList<NoteModel> accessible = co_await repository->fetchAllAccessibleNotes(m_currentUserId);
        for (const NoteModel &note : accessible) {
            if (note.id == noteId) {
                target = note;
                break;
            }
        }
    }
    // The open note stays open when the target cannot be found, because closing comes after this
    // check.
    if (!target) {
        printWarning(QStringLiteral("Note not found: ") + noteId);
        co_return std::nullopt;
    }
    if (!self)
        co_return target;
    closeNote();
    // The quotes of the note about to open are dropped, so they are worked out afresh.
    m_providers.invalidate(noteQuotesProvider(noteId));
    co_return target;
}

QCoro::Task<QString> NoteEditorSession::navigateToPdf(QString pdfId, QString fileName)
{
    const QPointer<NoteEditorSession> self(this);
    printLine(QStringLiteral("🔄 PDF 선택 시작: ") + fileName + QStringLiteral(" (ID: ") + pdfId + u')');
    // Unlike navigateToNote this waits for the write before closing the note. A failed save was
    // already reported through saveFailed and does not stop the switch.
    if (liveNote())
        co_await saveNote();
    if (self)
        closeNote();
    printLine(QStringLiteral("✅ PDF 선택 완료: ") + fileName);
    co_return pdfId;
}

// ---- Recovery copy ----

void NoteEditorSession::onEdited()
{
    // The rest of a long note arriving is no edit.
    if (!m_open || !m_open->controller || m_open->controller->isCompletingLoad())
        return;
    m_open->edited = true;
    // While an offered copy awaits the user's answer no new one is written, because it would
    // replace the very copy on offer.
    if (m_open->readOnly || m_offeredRecovery)
        return;
    // Starting a running timer begins its time again, so the copy is written once typing has
    // paused for 1.5 seconds.
    m_recoveryTimer.start();
}

void NoteEditorSession::writeRecoveryCopy()
{
    m_recoveryTimer.stop();
    const OpenNote *open = liveNote();
    if (!open || !open->note.id || m_offeredRecovery)
        return;
    // Only a snapshot is taken here; putting the document together, comparing, serializing and the
    // disk are the store's worker's, so that a long note or a slow disk never holds the typing.
    const QString noteId = *open->note.id;
    // Taken by value, because the function below must not reach into the session. storedTextOf
    // would do so, as it caches its result in m_stored; the function works the text out from this
    // copy instead.
    const StoredForm stored = m_stored.value(noteId);
    auto unsaved = [snapshot = open->controller->snapshot(), stored]() -> std::optional<QJsonArray> {
        const QString storedText =
            stored.textKnown ? stored.text : storedDocumentOf(stored.content).comparisonText();
        const document::NoteDocument current = snapshot.document();
        if (current.comparisonText() == storedText)
            return std::nullopt;
        return current.toJson();
    };
    spawn(keepRecoveryCopy(noteId, std::move(unsaved)), QStringLiteral("Error writing the recovery copy: "));
}

QCoro::Task<void> NoteEditorSession::keepRecoveryCopy(QString noteId,
                                                      std::function<std::optional<QJsonArray>()> unsaved)
{
    const QPointer<NoteEditorSession> self(this);
    // The store is called before the first wait, so a copy begun in the destructor is handed over
    // while the members still exist.
    QCoro::Task<NoteRecoveryStore::Kept> keeping =
        m_recovery->keep(m_currentUserId, noteId, std::move(unsaved));
    const NoteRecoveryStore::Kept kept = co_await std::move(keeping);
    if (kept == NoteRecoveryStore::Kept::Failed)
        printWarning(QStringLiteral("Error writing the recovery copy of note ") + noteId);
    else if (kept == NoteRecoveryStore::Kept::Written && self)
        Q_EMIT self->recoveryCopyWritten();
}

document::NoteDocument NoteEditorSession::documentOf(const QJsonArray &content)
{
    // Equal arrays that share their data compare at once; the workspace hands back the very content
    // it got from a load or a save.
    for (qsizetype i = m_recentDocuments.size() - 1; i >= 0; --i) {
        if (m_recentDocuments.at(i).first == content) {
            // Copied before the move, which shifts the entries. The one found goes to the end, so
            // the least recently used stays in front: asking for B in A, B, C, D gives A, C, D, B,
            // and the next new document pushes out A.
            const document::NoteDocument found = m_recentDocuments.at(i).second;
            m_recentDocuments.move(i, m_recentDocuments.size() - 1);
            return found;
        }
    }
    const document::NoteDocument read = document::readDocument(content).document;
    rememberDocument(content, read);
    return read;
}

void NoteEditorSession::rememberDocument(const QJsonArray &content, const document::NoteDocument &document)
{
    // Appended without looking for an equal entry; documentOf searches from the end and so finds
    // the newest.
    m_recentDocuments.append({content, document});
    if (m_recentDocuments.size() > recentDocumentsKept)
        m_recentDocuments.removeFirst();
}

QString NoteEditorSession::storedTextOf(const QString &noteId) const
{
    const auto stored = m_stored.find(noteId);
    if (stored == m_stored.end())
        return {};
    // Reading and normalizing a long note is costly, so the text is worked out once for each
    // stored form and kept. Replacing the entry in m_stored starts this over.
    if (!stored->textKnown) {
        stored->text = storedDocumentOf(stored->content).comparisonText();
        stored->textKnown = true;
    }
    return stored->text;
}

void NoteEditorSession::offerRecoveryCopy(const NoteModel &note)
{
    if (!note.id)
        return;
    const std::optional<QJsonArray> copy = m_recovery->read(m_currentUserId, *note.id);
    if (!copy || m_open->readOnly)
        return;
    // A copy equal to the stored text has nothing to restore, so it is removed without asking the
    // user.
    if (storedDocumentOf(*copy).comparisonText() == storedTextOf(*note.id)) {
        m_recovery->remove(*note.id);
        return;
    }
    // Set before the signal, so that a listener can call restoreRecoveryCopy straight away.
    m_offeredRecovery = copy;
    Q_EMIT recoveryCopyOffered();
}

void NoteEditorSession::restoreRecoveryCopy()
{
    const OpenNote *open = liveNote();
    if (!open || !m_offeredRecovery)
        return;
    const QJsonArray copy = *m_offeredRecovery;
    // Cleared before the document is set: the change signal then finds no pending offer, and
    // onEdited can start the timer for the restored text.
    m_offeredRecovery.reset();
    open->controller->setDocument(document::readDocument(copy).document);
}

void NoteEditorSession::discardRecoveryCopy()
{
    const OpenNote *open = liveNote();
    if (open && open->note.id)
        m_recovery->remove(*open->note.id);
    // With the offer gone, further edits are copied again.
    m_offeredRecovery.reset();
}

} // namespace hl

#include "moc_note_editor_session.cpp"
