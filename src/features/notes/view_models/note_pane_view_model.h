#pragma once

#include "features/notes/models/note_model.h"
#include "features/notes/view_models/note_fork_state.h"

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;

// What the editor pane of one open note does: publishing, fork mode, likes and merge requests. It
// holds the page's record of the note and its editor's read-only flag; the pane shows them and puts a
// new document into its editor when editorReplaced() says so. Writes that change what is shown first
// put it back when they fail, and throw; nothing is reported done that the backend did not do.
class NotePaneViewModel : public QObject
{
    Q_OBJECT
public:
    // Stores what the editor holds; throws, with what the user was told, when it could not.
    using SaveHook = std::function<QCoro::Task<void>()>;

    NotePaneViewModel(ProviderContainer &providers, NoteModel note,
                      std::shared_ptr<NoteForkStates> forkStates, QObject *parent = nullptr);

    const NoteModel &note() const { return m_note; }
    QString noteId() const { return m_note.id.value_or(QString()); }
    // The signed-in user's id; empty when nobody is signed in.
    QString currentUserId() const;
    bool isOwner() const;
    NoteForkState forkState() const;
    // Whether the note is in fork mode, without making a typed working copy JSON.
    bool isForkMode() const;
    bool isReadOnly() const { return m_readOnly; }
    // The save road's own choice when it opens the note (the read-only rule of another road).
    void setReadOnly(bool readOnly);
    bool isSharePending() const { return m_sharePending; }
    // The page's save of the open note, which publishing awaits first: a published note is never
    // saved from its editor, so typing not stored before would be lost. None publishes the row as
    // it is.
    void setSaveBeforePublishing(SaveHook save) { m_saveBeforePublishing = std::move(save); }

    // Publishes or unpublishes the note: shared and forkable together. Publishing first saves the
    // editor's text and stays private when that fails; it leaves the editor read-only unless the note
    // is in fork mode; unpublishing makes it editable and ends fork mode. Nothing happens while an
    // earlier change is being written. Only the two flags are written; the stored row becomes the
    // page's record.
    QCoro::Task<void> _toggleShare();
    // Toggles the user's like, then takes the stored row (its new count) as the page's record.
    QCoro::Task<void> _handleLike();
    // Starts (or restarts) fork mode from `document`, the editor's content; the editor turns editable.
    void startFork(QJsonArray document);
    // After every change of the editor's document: keeps the fork's working document up to date (as
    // `typed` gives it, made JSON when it is read), and keeps a shared note outside fork mode read-only.
    void documentEdited(TypedWorkingCopy typed);
    // Stores the note as its row holds it now and the fork as proposed (titled by `editorPlainText`'s
    // first line), then the request; `values` is the dialog's {"title", "description"}. A note changed
    // since the fork began gets the fork's edits put onto it; where both changed the same lines nothing
    // is stored. False when the note is not in fork mode; throws on any failure, with fork mode kept.
    // Afterwards the editor shows the stored note, read-only.
    QCoro::Task<bool> submitMergeRequest(QMap<QString, QString> values, QString editorPlainText);
    // Reads the note again after a request was merged into it and shows its stored content.
    QCoro::Task<void> reloadNote();
    // Another user's note changed in its row: the page's record becomes `note` (the editor follows
    // through the page's editing session).
    void followStoredRow(const NoteModel &note);

Q_SIGNALS:
    // The record, the fork state or the read-only flag changed.
    void changed();
    void readOnlyChanged(bool readOnly);
    // The editor is to show `document` from now on, with this read-only flag.
    void editorReplaced(const QJsonArray &document, bool readOnly);
    // The page's copy of the record is to become `note` (it was published or liked): its columns
    // around the text, which only the editor's saves change.
    void noteChanged(const hl::NoteModel &note);
    // The note was read again (after a request was merged into it, or to make one): `note` is the
    // row, its new text included.
    void noteReloaded(const hl::NoteModel &note);

private:
    void setNote(NoteModel note);
    void applyReadOnly(bool readOnly);

    ProviderContainer &m_providers;
    NoteModel m_note;
    std::shared_ptr<NoteForkStates> m_forkStates;
    bool m_readOnly = false;
    bool m_sharePending = false;
    SaveHook m_saveBeforePublishing;
};

} // namespace hl
