#pragma once

#include "base/error/notice.h"
#include "document/note_document.h"
#include "features/notes/models/note_model.h"
#include "features/notes/view_models/note_link_targets.h"
#include "features/notes/view_models/note_read_only_rule.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class NoteImageStorage;
class NoteRecoveryStore;
class NoteRepository;
class ProviderContainer;

namespace richtext {
class RichTextController;
} // namespace richtext

// The open note of the notes workspace and everything that writes it: loading a note into an editor's
// controller, the save moments, dropped pictures, links and the recovery copy of unsaved typing.
//
// A note is written only when its document differs from what is known to be stored, so a save of an
// unchanged note sends nothing. Saves run one after another; each takes the document when it is
// started, and a save that ends after the editor moved on to something else changes only what is
// known to be stored for its note. Its `saveNoteWrapper` is what the notes page runs before the router
// leaves it, and it gives the workspace its `saveOpenContent` hook.
class NoteEditorSession : public QObject
{
    Q_OBJECT
public:
    // What a save refused because the note's row changed since the text it was made over says.
    static const QString changedElsewhereText;

    // The repository and the image storage come from `providers`, which must outlive the session;
    // `recovery` keeps the copies of unsaved typing (by default in the application's data folder).
    NoteEditorSession(ProviderContainer &providers, QString currentUserId, QObject *parent = nullptr);
    NoteEditorSession(ProviderContainer &providers, QString currentUserId, NoteRecoveryStore recovery,
                      QObject *parent = nullptr);
    ~NoteEditorSession() override;

    // ---- The open note ----

    // Loads `note` into `controller` (read-only by the opening rule) and makes it the open note. In fork
    // mode with temporary content, that content replaces the stored one in the editor and counts as a
    // change. Offers the note's recovery copy when there is one that differs from the stored note.
    void openNote(richtext::RichTextController &controller, const NoteModel &note, NoteOpening opening,
                  bool forkMode = false, const std::optional<QJsonArray> &forkContent = std::nullopt);
    // Nothing is open any more (a canvas, a PDF or the graph fills the main area).
    void closeNote();
    // The open note as last loaded or saved, when its editor still exists.
    std::optional<NoteModel> openedNote() const;
    bool isReadOnly() const;
    // Whether the editor holds a document that is not stored.
    bool hasUnsavedChanges() const;
    // The note's row changed around its text (published, liked): the open note takes the columns
    // other than its title and text, so that its saves write them as they are.
    void takeStoredColumns(const NoteModel &note);
    // The note's text changed outside the editor (a merge accepted): `note` is what its row holds now.
    // The open note and its editor take it, unless the editor holds typing made over the older text:
    // that typing stays, and its save will find the row changed and say so.
    void takeStoredNote(const NoteModel &note);
    // Another user's shared note changed in its row, or was read again: the open note takes it whole
    // and its editor shows it, unless the editor holds a fork's working copy, which stays. Nothing of
    // another user's note is saved here, so no typing is lost.
    void takeSharedRow(const NoteModel &note);

    // ---- Saving ----

    // A full save of the open note: the title from its first line, dropped pictures uploaded, the row
    // written, the stored document loaded back when nothing was typed meanwhile. True when nothing is
    // left unsaved; a failure is logged as a warning and announced once in the product's words
    // (saveFailed), and the text stays.
    QCoro::Task<bool> saveNote();
    // Before a link opens another note: writes the content (not the title) when it changed; the
    // document is taken before anything is awaited, so the editor may go right after the call.
    QCoro::Task<bool> persistNoteIfDirty();
    // Before the app quits: saves the open note and waits for the saves started before; true when
    // nothing typed is left unsaved.
    QCoro::Task<bool> saveBeforeExit();
    // The notes page's save hook: saves the open note, never fails.
    QCoro::Task<void> saveNoteWrapper();
    // What the user was told when a save last failed.
    QString lastSaveFailure() const { return m_lastSaveFailure; }
    // What the workspace awaits before it changes the selection (and the pane before it publishes);
    // throws what the user was told when the save failed, so that the open note stays as it is.
    std::function<QCoro::Task<void>()> saveOpenContentHook();

    // ---- Pictures ----

    // Files dropped on the editor: the first one, when it is a picture, enters at the selection as an
    // image embed of its path (on a new line below the title when the selection starts in the title
    // line), and a save starts that uploads it. False when it was refused.
    bool dropFiles(const QStringList &paths, const QString &firstMimeType);

    // ---- Links ----

    // Where the "@" picker opens for the editor's caret, if it does.
    std::optional<int> linkPickerOffset() const;
    // Replaces the "@" before `offset` by a link to `target` and records the relation.
    void insertLink(NoteLinkKind kind, const NoteLinkTarget &target, int offset);
    // The accessible note a link names (ignoring case, oldest first); announces when none does.
    QCoro::Task<std::optional<NoteModel>> findNoteByTitle(QString title);
    // The canvas or PDF a link names; announces when none does.
    std::optional<NoteLinkTarget> resolveLinkTarget(NoteLinkKind kind, const QList<NoteLinkTarget> &targets,
                                                    const QString &name);
    // Opening a note by id (a link, a search result, a graph item): persists the open note, finds the
    // note among `notes` or else among all the user may read, and closes the open note. The caller
    // selects and opens what comes back (with NoteOpening::Link); none leaves everything as it was.
    QCoro::Task<std::optional<NoteModel>> navigateToNote(QString noteId, QList<NoteModel> notes);
    // Opening a PDF: saves and closes the open note; gives the PDF's id for the caller's selection.
    QCoro::Task<QString> navigateToPdf(QString pdfId, QString fileName);

    // ---- Recovery copy ----

    // The unsaved document of a previous run offered for the open note, if any.
    std::optional<QJsonArray> offeredRecoveryCopy() const { return m_offeredRecovery; }
    // Puts the offered copy into the editor (unsaved until the next save moment).
    void restoreRecoveryCopy();
    void discardRecoveryCopy();
    // How long typing pauses before the copy is written.
    void setRecoveryDelay(int milliseconds) { m_recoveryTimer.setInterval(milliseconds); }

Q_SIGNALS:
    // A save wrote the note's row; the workspace updates its entry (title and content).
    void noteSaved(const NoteModel &note);
    // A save failed; the typing stays in the editor and the next save moment tries again.
    void saveFailed(const hl::Notice &notice);
    // A save found the note's row changed since the text it was made over: the row holds `note`. The
    // save was refused (saveFailed) unless the row already held the saved document.
    void storedNoteChanged(const NoteModel &note);
    // A notice for the message bar (a link whose relation row could not be written says so here).
    void messageRequested(const hl::Notice &notice);
    // A link's relation row was written; the workspace reloads its notes.
    void relationRecorded();
    void recoveryCopyOffered();
    void recoveryCopyWritten();
    // A save took its turn or ended; the next waiting one may go.
    void saveTurnEnded();

private:
    struct OpenNote
    {
        QPointer<richtext::RichTextController> controller;
        NoteModel note;
        NoteOpening opening = NoteOpening::Sidebar;
        bool forkMode = false;
        bool readOnly = false;
        quint64 generation = 0;
        // Whether the editor changed since it last held the stored document: an untouched note is
        // known to be unchanged without turning it into text.
        bool edited = false;
    };

    // What a note's row holds as last loaded or saved here; its text form is made when first asked.
    struct StoredForm
    {
        QJsonArray content;
        QString text;
        bool textKnown = false;
        // The row's version of that text, which the next save names; none when unknown.
        std::optional<QString> version;
    };

    // One save's document, taken when the save moment came.
    struct SaveSnapshot
    {
        NoteModel note;
        document::NoteDocument document;
        QString text;
        quint64 generation = 0;
        bool full = true;
    };

    const OpenNote *liveNote() const;
    void takeHeldInput();
    std::optional<SaveSnapshot> takeSnapshot(bool full) const;
    QCoro::Task<bool> writeSnapshot(SaveSnapshot snapshot);
    QCoro::Task<void> waitForTurn();
    void endTurn();
    // The document with every picture dropped in this session uploaded (none when no image changed);
    // throws when one cannot be, or when an image names a local file that was not dropped here.
    QCoro::Task<std::optional<document::NoteDocument>> withUploadedImages(document::NoteDocument document);
    void loadBack(const SaveSnapshot &snapshot, const document::NoteDocument &saved);
    // A save found the row changed to `current`: true when it already holds `savedText`.
    bool takeChangedRow(const NoteModel &current, const QString &savedText);
    void reportSaveFailure(const QString &message);
    QCoro::Task<void> createNoteRelation(QString sourceNoteId, QString targetId);
    // The note's row holds `note`: what is known to be stored, the open note and its editor take it;
    // a fork's working copy stays when `keepForkCopy`.
    void takeRow(const NoteModel &note, bool keepForkCopy);
    void onEdited();
    void writeRecoveryCopy();
    QCoro::Task<void> keepRecoveryCopy(QString noteId, std::function<std::optional<QJsonArray>()> unsaved);
    void offerRecoveryCopy(const NoteModel &note);
    // The document of a stored content, read again only when the content is not one of the last few
    // read or saved here: switching back and forth between long notes does not parse them each time.
    document::NoteDocument documentOf(const QJsonArray &content);
    void rememberDocument(const QJsonArray &content, const document::NoteDocument &document);
    QString storedTextOf(const QString &noteId) const;

    ProviderContainer &m_providers;
    std::shared_ptr<NoteRepository> m_notes;
    std::shared_ptr<NoteImageStorage> m_images;
    QString m_currentUserId;
    std::unique_ptr<NoteRecoveryStore> m_recovery;
    std::optional<OpenNote> m_open;
    quint64 m_generation = 0;
    // What each note's row holds, as last loaded or saved here.
    mutable QHash<QString, StoredForm> m_stored;
    // Files the user dropped in this session: the only local files ever uploaded.
    QSet<QString> m_droppedFiles;
    // Uploaded pictures by path, so a later save of typing made during the upload reuses the object.
    QHash<QString, QString> m_uploadedImages;
    // The last documents read or saved, newest last.
    QList<QPair<QJsonArray, document::NoteDocument>> m_recentDocuments;
    bool m_saveRunning = false;
    // Saves started and not ended, the one running included.
    int m_pendingSaves = 0;
    QString m_lastSaveFailure;
    QMetaObject::Connection m_editedConnection;
    QTimer m_recoveryTimer;
    std::optional<QJsonArray> m_offeredRecovery;
};

} // namespace hl
