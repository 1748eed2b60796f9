#pragma once

#include "document/embed.h"
#include "document/note_document.h"
#include "ui/richtext/carried_operations.h"
#include "ui/richtext/document_loader.h"
#include "ui/richtext/document_snapshot.h"
#include "ui/richtext/document_style.h"

#include <QFutureWatcher>

#include <QJsonObject>
#include <QObject>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace hl::richtext {

class LineCache;

// The editor's controller: the note document and its selection. Positions count one per character
// and one per embed, the way the document does; the last position is the document's final "\n".
// Every change, made here or typed into an editor showing this controller, is in document().
//
// A long note loads in two steps so that its first screen shows at once: its first lines are put in
// read-only, and the whole note is built on a worker thread and swapped in when it is ready. Reading
// the content meanwhile reads the whole note without waiting; whatever changes it takes the whole note
// first (finishLoading()). An editor holds typing back until loadFinished() instead.
class RichTextController : public QObject
{
    Q_OBJECT
public:
    explicit RichTextController(QObject *parent = nullptr);
    ~RichTextController() override;

    // Replaces the content; clears the undo history and puts the caret at 0.
    void setDocument(const document::NoteDocument &document);
    // Whether only the first lines of a long note are in yet.
    bool isLoading() const { return m_pending.has_value(); }
    // Swaps the whole note in now (keeping the caret), built on this thread if the worker is not done;
    // does nothing once it is in. Replacing or destroying the controller meanwhile never waits.
    void finishLoading() const;
    // What an editor holds back while the note loads goes in now, the whole note built on this thread
    // if the worker is not done. Whoever keeps or ends the content (a save, closing the note) calls it
    // first, so that typing of the last moments is in what it reads.
    void takeHeldInput();
    // True while the whole note replaces its first lines (during that documentReplaced()).
    bool isCompletingLoad() const { return m_completingLoad; }
    // The content as a normalised note document.
    document::NoteDocument document() const;
    // The content as it is now, to be made a note document later, on any thread: cheap to take
    // while typing into a long note, where document() puts the whole of it together.
    DocumentSnapshot snapshot() const;
    // One character per position; every embed is U+FFFC.
    QString plainText() const;
    int length() const;

    // The selection: `base` is where it started, `extent` where it ends (the caret).
    int baseOffset() const { return m_cursor.anchor(); }
    int extentOffset() const { return m_cursor.position(); }
    int selectionStart() const { return m_cursor.selectionStart(); }
    int selectionEnd() const { return m_cursor.selectionEnd(); }
    bool isCollapsed() const { return !m_cursor.hasSelection(); }
    void updateSelection(int base, int extent);

    // The attributes the whole selection shares, line attributes included; at a caret, those of the
    // character before it (or of what the next typing will get) and of its line.
    QJsonObject selectionStyle() const;
    // Sets `key` to `value` on the selection (null removes it). Line attributes go to every line the
    // selection touches; at a caret, an inline attribute applies to what is typed next.
    void formatSelection(const QString &key, const QJsonValue &value);
    void formatText(int index, int length, const QString &key, const QJsonValue &value);
    // Moves every line of the selection `levels` indent levels in (or out, when negative).
    void indentSelection(int levels);
    // Shift+Tab: every line of the selection one indent level out; a list line already at the top
    // level leaves its list instead.
    void outdentSelection();

    // Replaces `length` positions at `index` and collapses the selection at `selectionAfter`.
    void replaceText(int index, int length, const QString &text, int selectionAfter);
    // Replaces the selection by `text` (what paste and drop insert) and puts the caret after it.
    void insertTextAtSelection(const QString &text);
    // Enter: replaces `length` positions at `index` by a line break, caret after it. The new line
    // keeps the line's attributes and what typing there gets, except that a break at the end of a
    // heading starts a line of body text.
    void insertLineBreak(int index, int length);
    void replaceEmbed(int index, int length, const document::Embed &embed, const QJsonObject &attributes,
                      int selectionAfter);
    // A picture in place of `length` positions at `index`, on a line of its own: text beside it would
    // sit at the foot of a line as tall as the picture, under a blank band. Caret right after it.
    void insertPictureOnItsOwnLine(int index, int length, const document::Embed &picture);

    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    // Read-only by the caller's choice; an editor holds typing into a loading note until it is in.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // The text layer's document, for the editor widget. Change content only through this class.
    // Each setDocument() makes a new one (documentReplaced).
    QTextDocument *textDocument() const { return m_document.get(); }
    const DocumentStyle &style() const { return m_style; }
    QTextCursor textCursor() const { return m_cursor; }
    // The editor moved the caret or selection.
    void takeTextCursor(const QTextCursor &cursor);

Q_SIGNALS:
    void changed();
    // setDocument() replaced the text document; editors show textDocument() from now on.
    void documentReplaced();
    void selectionChanged();
    // The controller moved the caret or set what the next typing gets; an editor takes textCursor().
    void textCursorReplaced();
    void readOnlyChanged(bool readOnly);
    // The whole of a long note is in (after documentReplaced()).
    void loadFinished();
    // takeHeldInput() was called: an editor holding typing hands it over now.
    void heldInputWanted();

private:
    void install(LoadedDocument loaded, int anchor = 0, int position = 0);
    void swapInLoaded();
    void completeLoad(LoadedDocument whole);
    void abandonLoading();
    void applyInline(int start, int end, const QString &key, const QJsonValue &value);
    void applyLine(int start, int end, const std::function<QJsonObject(const QJsonObject &)> &change);
    void restyleBlock(const QTextBlock &block, const QJsonObject &lineAttributes);
    void moveCursor(int base, int extent);

    DocumentStyle m_style;
    std::unique_ptr<QTextDocument> m_document;
    // The lines of m_document read so far (a child of it).
    LineCache *m_lines = nullptr;
    QTextCursor m_cursor;
    CarriedOperations m_carried;
    bool m_readOnly = false;
    // While a long note loads: the note (normalised, as read back), and the worker building its text
    // document.
    std::optional<document::NoteDocument> m_pending;
    bool m_completingLoad = false;
    QFutureWatcher<std::shared_ptr<LoadedDocument>> m_loading;
};

} // namespace hl::richtext
