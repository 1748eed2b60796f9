/*
 * Keeps a note as a QTextDocument whose formats carry the note's attributes as properties, and
 * turns edits into cursor operations on it. setDocument() builds a short note at once, or installs
 * the leading lines while a worker builds the whole; m_pending is set for as long as that load
 * runs and answers reads of the content. Both ways end in install(), which swaps document, line
 * cache and cursor together and then tells the listeners. Editing methods first bring in the whole
 * note through finishLoading(), then change the text and announce the selection.
 */
#include "ui/richtext/rich_text_controller.h"

#include "document/normalized_document.h"
#include "ui/richtext/document_loader.h"
#include "ui/richtext/document_reader.h"
#include "ui/richtext/document_writer.h"
#include "ui/richtext/format_properties.h"
#include "ui/richtext/line_attributes.h"
#include "ui/richtext/line_cache.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace hl::richtext {

namespace {

// An embed keeps its attributes inside its stored operation, text keeps them in a property of its
// own. A format with neither gives an empty object.
QJsonObject inlineAttributes(const QTextCharFormat &format)
{
    if (format.objectType() == EmbedObject)
        return format.property(EmbedOperationProperty)
            .toJsonObject()
            .value(QStringLiteral("attributes"))
            .toObject();
    return format.property(InlineAttributesProperty).toJsonObject();
}

// What typing at a caret after this character gets: an embed's size is no format for text.
QJsonObject typingAttributes(const QTextCharFormat &format)
{
    if (format.objectType() == EmbedObject)
        return {};
    return format.property(InlineAttributesProperty).toJsonObject();
}

// The entries `a` and `b` agree on.
QJsonObject common(const QJsonObject &a, const QJsonObject &b)
{
    QJsonObject shared;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        // A key missing from `b` reads as undefined, which equals no stored value, so it drops
        // out: {bold, italic} and {bold} share {bold}.
        if (b.value(it.key()) == it.value())
            shared.insert(it.key(), it.value());
    }
    return shared;
}

// Where both have a key, the value from `b` wins.
QJsonObject merged(QJsonObject a, const QJsonObject &b)
{
    for (auto it = b.constBegin(); it != b.constEnd(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// A format for the same content as `format` with new inline or line attributes.
QTextCharFormat restyled(const DocumentStyle &style, const QTextCharFormat &format,
                         const QJsonObject &attributes, const QJsonObject &line)
{
    // An embed's attributes are part of its operation, so they are written back there. An empty
    // set removes the entry, the same form replaceEmbed() gives an embed without attributes.
    if (format.objectType() == EmbedObject) {
        QJsonObject operation = format.property(EmbedOperationProperty).toJsonObject();
        if (attributes.isEmpty())
            operation.remove(QStringLiteral("attributes"));
        else
            operation.insert(QStringLiteral("attributes"), attributes);
        return style.embedFormat(operation, line);
    }
    // Which character the object stands for is read from the old format and carried over; a plain
    // text format would lose it.
    if (format.objectType() == LiteralCharacterObject)
        return style.literalFormat(char16_t(format.intProperty(LiteralCharacterProperty)), attributes, line);
    return style.textFormat(attributes, line);
}

struct FormatSpan
{
    int start;
    int end;
    QTextCharFormat format;
};

// Changes formats only, never the text, so the positions of later spans stay right while earlier
// ones are applied.
void applySpans(QTextDocument &document, const QList<FormatSpan> &spans)
{
    for (const FormatSpan &span : spans) {
        QTextCursor cursor(&document);
        cursor.setPosition(span.start);
        cursor.setPosition(span.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
}

// A long note's text document with its lines read, so that the first snapshot taken while typing
// costs no more than the next.
LoadedDocument buildLongDocument(const document::NoteDocument &document, const DocumentStyle &style)
{
    LoadedDocument loaded = buildDocument(document, style);
    loaded.lines = new LineCache(loaded.text.get());
    loaded.lines->fill();
    return loaded;
}

// A screenful and then some: the lines shown at once while the rest loads.
constexpr int kLeadingLines = 150;
constexpr qsizetype kLeadingCharacters = 12000;

} // namespace

RichTextController::RichTextController(QObject *parent) : QObject(parent)
{
    connect(&m_loading, &QFutureWatcherBase::finished, this, &RichTextController::swapInLoaded);
    // Whichever way setDocument() takes, it installs a document, so m_document and m_lines are set
    // from here on and the other methods need no null check.
    setDocument(document::NoteDocument());
}

RichTextController::~RichTextController()
{
    abandonLoading();
}

void RichTextController::setDocument(const document::NoteDocument &document)
{
    // Comes first so that the worker of the previous note cannot have its result swapped into this
    // one.
    abandonLoading();
    std::optional<document::NoteDocument> leading = leadingLines(document, kLeadingLines, kLeadingCharacters);
    if (!leading) {
        install(buildDocument(document, m_style));
        return;
    }
    QThread *home = thread();
    // The worker gets copies of the note and the thread pointer but not `this`, so the controller
    // may be destroyed while it runs.
    m_loading.setFuture(QtConcurrent::run([document, home] {
        // A style of its own: the GUI thread's caches are not shared across threads.
        const DocumentStyle style;
        auto loaded = std::make_shared<LoadedDocument>(buildLongDocument(document, style));
        // A QObject can be moved only from the thread it lives in, so the worker has to do it. The
        // line cache is a child of the text document and moves along.
        loaded->text->moveToThread(home);
        return loaded;
    }));
    // Set before install() sends its signals, so that listeners already see isLoading() and read
    // the whole note. The watcher reports through the event loop, so swapInLoaded() cannot run in
    // between.
    m_pending = document::normalized(document);
    install(buildDocument(*leading, m_style));
}

void RichTextController::abandonLoading()
{
    if (!m_pending)
        return;
    // Nobody waits for it: the worker finishes on its own, and its text document, which lives on this
    // thread, is dropped here once handed over.
    m_loading.future().then(QCoreApplication::instance(),
                            [](std::shared_ptr<LoadedDocument> loaded) { loaded->text.reset(); });
    // Detaches the watcher, so the abandoned worker's end no longer reaches swapInLoaded().
    m_loading.setFuture({});
    m_pending.reset();
}

void RichTextController::finishLoading() const
{
    // Logically const: the content a caller reads is the same before and after the swap. An edit
    // needs the whole note in the text document now; rather than block on the worker, this thread
    // builds it and the worker's copy is dropped when it comes.
    auto *self = const_cast<RichTextController *>(this);
    if (!self->m_pending)
        return;
    // The worker may be done while its finished signal still waits in the event loop; its result
    // is used rather than built again.
    if (self->m_loading.isFinished()) {
        self->swapInLoaded();
        return;
    }
    // A copy, because abandonLoading() resets m_pending.
    const document::NoteDocument whole = *self->m_pending;
    self->abandonLoading();
    self->completeLoad(buildLongDocument(whole, self->m_style));
}

// Only asks. LoadingInputHold answers within the emit: it finishes the load if need be and replays
// its events synchronously, so the typing has reached the editor when this returns.
void RichTextController::takeHeldInput()
{
    Q_EMIT heldInputWanted();
}

void RichTextController::swapInLoaded()
{
    // finishLoading() can get here ahead of the watcher's signal, so a call without a pending note
    // does nothing. The second test matters because result() would block on an unfinished future.
    if (!m_pending || !m_loading.isFinished())
        return;
    std::shared_ptr<LoadedDocument> loaded = m_loading.result();
    m_loading.setFuture({});
    // Cleared before completeLoad() sends signals: reads then come from the new text document, and
    // an edit made by a listener does not start finishing the load again.
    m_pending.reset();
    completeLoad(std::move(*loaded));
}

void RichTextController::completeLoad(LoadedDocument whole)
{
    // The leading lines are the same positions in the whole note, so the selection stays put.
    m_completingLoad = true;
    // Listeners of documentReplaced() check the flag around this call to tell the same note
    // growing to its full length from another note. loadFinished() follows once it is down, so
    // replayed typing meets the whole text.
    install(std::move(whole), m_cursor.anchor(), m_cursor.position());
    m_completingLoad = false;
    Q_EMIT loadFinished();
}

void RichTextController::install(LoadedDocument loaded, int anchor, int position)
{
    m_carried = std::move(loaded.carried);
    QTextDocument *fresh = loaded.text.get();
    {
        // A text document announces its changes only once it has a layout, and making one announces
        // the whole document as inserted, which is no edit: nobody hears that.
        const QSignalBlocker quiet(fresh);
        fresh->documentLayout();
    }
    // The worker delivers its cache already filled; a document built on this thread may come
    // without one and gets an empty cache.
    m_lines = loaded.lines ? loaded.lines : new LineCache(fresh);
    // Edits shift positions, so the carried operations are told of each change to stay in step
    // with the text that snapshot() combines them with.
    connect(fresh, &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        m_carried.contentsChanged(position, removed, added);
    });
    connect(fresh, &QTextDocument::contentsChanged, this, &RichTextController::changed);
    // The old document lives until the end of this function, so an editor still showing it can
    // switch over during documentReplaced().
    const std::unique_ptr<QTextDocument> old = std::exchange(m_document, std::move(loaded.text));
    m_cursor = QTextCursor(m_document.get());
    moveCursor(anchor, position);
    // Goes out before textCursorReplaced(), since an editor must show the new document before it
    // can take a cursor that belongs to it.
    Q_EMIT documentReplaced();
    Q_EMIT changed();
    Q_EMIT textCursorReplaced();
    Q_EMIT selectionChanged();
}

// While the whole note loads, reading needs no wait: nothing changes the note before it is in.
document::NoteDocument RichTextController::document() const
{
    return snapshot().document();
}

DocumentSnapshot RichTextController::snapshot() const
{
    // The text document holds just the leading lines at this point, so the answer comes from the
    // pending note.
    if (m_pending)
        return DocumentSnapshot(*m_pending);
    return m_lines->snapshot(m_carried);
}

QString RichTextController::plainText() const
{
    if (m_pending)
        return m_pending->plainText();
    return richtext::plainText(*m_document);
}

int RichTextController::length() const
{
    if (m_pending)
        return int(m_pending->length());
    // Counts the final line end as well, so an empty note has length 1 and the last caret position
    // is length() - 1.
    return m_document->characterCount();
}

void RichTextController::updateSelection(int base, int extent)
{
    finishLoading();
    moveCursor(base, extent);
    Q_EMIT textCursorReplaced();
    Q_EMIT selectionChanged();
}

void RichTextController::takeTextCursor(const QTextCursor &cursor)
{
    // A cursor of a document replaced meanwhile has positions that mean nothing in this one.
    if (cursor.document() != m_document.get())
        return;
    const bool moved = cursor.anchor() != m_cursor.anchor() || cursor.position() != m_cursor.position();
    m_cursor = cursor;
    // When an editor hands back the cursor it was just given, nothing moved and the selection is
    // not announced twice.
    if (moved)
        Q_EMIT selectionChanged();
}

void RichTextController::moveCursor(int base, int extent)
{
    // Out-of-range positions are pulled to the nearest valid one. With five characters
    // characterCount() is 6 and `last` is 5, so a request for 9 lands at 5, just before the final
    // line end.
    const int last = m_document->characterCount() - 1;
    m_cursor.setPosition(std::clamp(base, 0, last));
    m_cursor.setPosition(std::clamp(extent, 0, last), QTextCursor::KeepAnchor);
}

QJsonObject RichTextController::selectionStyle() const
{
    const int start = selectionStart();
    const int end = selectionEnd();
    if (start == end)
        return merged(lineAttributes(m_cursor.block()), typingAttributes(m_cursor.charFormat()));

    // Unset means no text seen yet, which differs from nothing shared: starting from an empty
    // object would leave every intersection empty. A selection of line breaks alone has no
    // fragments and leaves it unset.
    std::optional<QJsonObject> inlineShared;
    for (QTextBlock block = m_document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= end || fragment.position() + fragment.length() <= start)
                continue;
            const QJsonObject attributes = inlineAttributes(fragment.charFormat());
            inlineShared = inlineShared ? common(*inlineShared, attributes) : attributes;
        }
    }
    std::optional<QJsonObject> lineShared;
    // The line is looked up at end - 1, so one that the selection merely reaches the start of does
    // not count. In "ab\ncd", selecting 0 to 3 gives position 2, which is still the first line.
    const QTextBlock last = m_document->findBlock(end - 1);
    for (QTextBlock block = m_document->findBlock(start); block.isValid(); block = block.next()) {
        const QJsonObject attributes = lineAttributes(block);
        lineShared = lineShared ? common(*lineShared, attributes) : attributes;
        if (block == last)
            break;
    }
    return merged(lineShared.value_or(QJsonObject()), inlineShared.value_or(QJsonObject()));
}

void RichTextController::formatSelection(const QString &key, const QJsonValue &value)
{
    finishLoading();
    const int start = selectionStart();
    const int end = selectionEnd();
    // Without a selection, setCharFormat() changes no text, just the format the cursor inserts
    // with, and textCursorReplaced() passes that to the editor. A line attribute goes on to
    // formatText() with length 0.
    if (start == end && !isLineAttribute(key)) {
        const QJsonObject attributes = withAttribute(typingAttributes(m_cursor.charFormat()), key, value);
        m_cursor.setCharFormat(m_style.textFormat(attributes, lineAttributes(m_cursor.block())));
        Q_EMIT textCursorReplaced();
        Q_EMIT selectionChanged();
        return;
    }
    formatText(start, end - start, key, value);
}

void RichTextController::formatText(int index, int length, const QString &key, const QJsonValue &value)
{
    finishLoading();
    const int start = std::clamp(index, 0, this->length() - 1);
    // The final line end stays outside the range, and a negative length gives an empty one. With
    // length() 6, index 4 and length 10 become 4 to 5.
    const int end = std::clamp(index + length, start, this->length() - 1);
    QTextCursor edit(m_document.get());
    // The helpers work through cursors of their own, but the block belongs to the document, so all
    // their changes undo as one step.
    edit.beginEditBlock();
    if (isLineAttribute(key))
        applyLine(start, end, [&](const QJsonObject &line) { return withAttribute(line, key, value); });
    else
        applyInline(start, end, key, value);
    edit.endEditBlock();
    Q_EMIT selectionChanged();
}

void RichTextController::indentSelection(int levels)
{
    finishLoading();
    QTextCursor edit(m_document.get());
    edit.beginEditBlock();
    applyLine(selectionStart(), selectionEnd(), [levels](const QJsonObject &line) {
        // Level 0 is stored as no attribute at all: a line at level 1 moved by -3 is clamped from
        // -2 to 0 and loses its "indent" entry.
        const int level = std::clamp(indentLevel(line) + levels, 0, kMaxIndent);
        return withAttribute(line, QStringLiteral("indent"), level == 0 ? QJsonValue() : QJsonValue(level));
    });
    edit.endEditBlock();
    Q_EMIT selectionChanged();
}

void RichTextController::outdentSelection()
{
    finishLoading();
    QTextCursor edit(m_document.get());
    edit.beginEditBlock();
    // Level 2 becomes 1, level 1 loses its "indent" entry, and a line at level 0 loses its "list"
    // entry.
    applyLine(selectionStart(), selectionEnd(), [](const QJsonObject &line) {
        const int level = indentLevel(line);
        if (level > 0)
            return withAttribute(line, QStringLiteral("indent"),
                                 level == 1 ? QJsonValue() : QJsonValue(level - 1));
        return withAttribute(line, QStringLiteral("list"), QJsonValue());
    });
    edit.endEditBlock();
    Q_EMIT selectionChanged();
}

void RichTextController::applyInline(int start, int end, const QString &key, const QJsonValue &value)
{
    // Collected first and applied after the walk, because a format change can split or join the
    // fragments being iterated over.
    QList<FormatSpan> spans;
    for (QTextBlock block = m_document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const QJsonObject line = lineAttributes(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the range: one from 3 to 10 against 5 to 8 gives 5 to 8, and
            // one that lies outside gives from >= to and is skipped.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QJsonObject attributes = withAttribute(inlineAttributes(format), key, value);
            spans.append({from, to, restyled(m_style, format, attributes, line)});
        }
    }
    applySpans(*m_document, spans);
}

void RichTextController::applyLine(int start, int end,
                                   const std::function<QJsonObject(const QJsonObject &)> &change)
{
    // For a caret, end - 1 would fall on the line before when the caret is at a line start. The
    // loop begins at the caret's line, so it would never meet `last` and would restyle everything
    // down to the end of the note.
    const QTextBlock last = m_document->findBlock(std::max(start, end - 1));
    for (QTextBlock block = m_document->findBlock(start); block.isValid(); block = block.next()) {
        restyleBlock(block, change(lineAttributes(block)));
        if (block == last)
            break;
    }
}

// Rebuilds the formats of the whole line, as each character format is made from inline and line
// attributes together; the inline ones are read back and kept.
void RichTextController::restyleBlock(const QTextBlock &block, const QJsonObject &line)
{
    QList<FormatSpan> spans;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        spans.append({fragment.position(), fragment.position() + fragment.length(),
                      restyled(m_style, format, inlineAttributes(format), line)});
    }
    QTextCursor cursor(block);
    cursor.setBlockFormat(m_style.blockFormat(line));
    // An empty line has no fragments, so the block's own character format is what carries the new
    // line attributes to text typed there.
    cursor.setBlockCharFormat(m_style.textFormat(inlineAttributes(block.charFormat()), line));
    applySpans(*m_document, spans);
}

void RichTextController::replaceText(int index, int length, const QString &text, int selectionAfter)
{
    finishLoading();
    QTextCursor edit(m_document.get());
    edit.beginEditBlock();
    edit.setPosition(std::clamp(index, 0, this->length() - 1));
    // The lower bound is the start just set, so a negative length removes nothing.
    edit.setPosition(std::clamp(index + length, edit.position(), this->length() - 1),
                     QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    // Read after the removal, so new text takes on the attributes in force at the caret that is
    // left, and none of an embed's.
    if (!text.isEmpty())
        DocumentWriter(edit, m_style).insertText(text, typingAttributes(edit.charFormat()));
    edit.endEditBlock();
    updateSelection(selectionAfter, selectionAfter);
}

void RichTextController::insertTextAtSelection(const QString &text)
{
    finishLoading();
    const int start = selectionStart();
    replaceText(start, selectionEnd() - start, text, start + int(text.size()));
}

void RichTextController::insertLineBreak(int index, int length)
{
    finishLoading();
    QTextCursor edit(m_document.get());
    edit.beginEditBlock();
    edit.setPosition(std::clamp(index, 0, this->length() - 1));
    edit.setPosition(std::clamp(index + length, edit.position(), this->length() - 1),
                     QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    // Read after the removal, which may have joined several lines into one.
    const QJsonObject line = lineAttributes(edit.block());
    // Only "header" is dropped, so a list line continues its list. A break inside a heading leaves
    // both halves headings.
    const QJsonObject next =
        edit.atBlockEnd() ? withAttribute(line, QStringLiteral("header"), QJsonValue()) : line;
    const QJsonObject typing = typingAttributes(edit.charFormat());
    edit.insertBlock(m_style.blockFormat(next), m_style.textFormat(typing, next));
    edit.endEditBlock();
    // insertBlock() leaves `edit` at the start of the new line, which is where the caret goes.
    updateSelection(edit.position(), edit.position());
}

void RichTextController::insertPictureOnItsOwnLine(int index, int length, const document::Embed &picture)
{
    // Text before the picture needs a break, and that break already replaces the `length`
    // positions. For "abcd" with index 2 and length 1 it gives "ab\nd", and the picture goes to
    // index 3 with nothing left to replace.
    if (index > 0 && plainText().at(index - 1) != u'\n') {
        insertLineBreak(index, length);
        index += 1;
        length = 0;
    }
    // Read again, since the first break may have changed the text. In the example "d" follows
    // index 3, so a second break makes "ab\n\nd" and the picture fills the empty line.
    const QString text = plainText();
    if (index + length < text.size() && text.at(index + length) != u'\n')
        insertLineBreak(index + length, 0);
    replaceEmbed(index, length, picture, {}, index + 1);
}

void RichTextController::replaceEmbed(int index, int length, const document::Embed &embed,
                                      const QJsonObject &attributes, int selectionAfter)
{
    finishLoading();
    QJsonObject operation{{QStringLiteral("insert"), embed.toJson()}};
    if (!attributes.isEmpty())
        operation.insert(QStringLiteral("attributes"), attributes);
    QTextCursor edit(m_document.get());
    edit.beginEditBlock();
    edit.setPosition(std::clamp(index, 0, this->length() - 1));
    edit.setPosition(std::clamp(index + length, edit.position(), this->length() - 1),
                     QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    DocumentWriter(edit, m_style).insertEmbed(operation);
    edit.endEditBlock();
    updateSelection(selectionAfter, selectionAfter);
}

void RichTextController::undo()
{
    finishLoading();
    // Passing the cursor makes Qt move it to where the text changed, hence the two signals.
    m_document->undo(&m_cursor);
    Q_EMIT textCursorReplaced();
    Q_EMIT selectionChanged();
}

void RichTextController::redo()
{
    finishLoading();
    m_document->redo(&m_cursor);
    Q_EMIT textCursorReplaced();
    Q_EMIT selectionChanged();
}

bool RichTextController::canUndo() const
{
    return m_document->isUndoAvailable();
}

bool RichTextController::canRedo() const
{
    return m_document->isRedoAvailable();
}

void RichTextController::setReadOnly(bool readOnly)
{
    // Setting the same value again is silent, so readOnlyChanged() always means a real change.
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    Q_EMIT readOnlyChanged(readOnly);
}

} // namespace hl::richtext

#include "moc_rich_text_controller.cpp"
