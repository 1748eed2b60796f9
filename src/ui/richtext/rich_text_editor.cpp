/*
 * Shows the controller's text document in a QTextEdit and turns keys, pointer gestures, pastes and
 * drops into controller calls; keys it doesn't take go on to QTextEdit. Both sides hold a cursor:
 * the widget's signals push it to the controller, adoptControllerCursor() pulls it back, and
 * m_adopting stops the echo. Hover and resize state are positions in the current document, kept in
 * m_rendering and reset when the document is swapped. A press ticks a box, starts a resize or
 * remembers an embed to tap, and move and release follow from that.
 */
#include "ui/richtext/rich_text_editor.h"

#include "base/log/console.h"
#include "ui/richtext/embed_object_handler.h"
#include "ui/richtext/format_properties.h"
#include "ui/richtext/image_store.h"
#include "ui/richtext/line_attributes.h"
#include "ui/richtext/line_decorations.h"
#include "ui/richtext/loading_input_hold.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace hl::richtext {

namespace {

// Walks the fragments because QTextCursor::charFormat() describes the character before a position.
// In a block "ab" starting at 10, positions 10 and 11 match; 12, the block separator, gives an
// empty format.
QTextCharFormat formatAt(QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(position))
            return it.fragment().charFormat();
    }
    return {};
}

} // namespace

RichTextEditor::RichTextEditor(RichTextController *controller, EmbedBuilders builders,
                               std::shared_ptr<ImageStore> images, QWidget *parent)
    : QTextEdit(parent)
    , m_controller(controller)
    , m_images(std::move(images))
    , m_embedHandler(new EmbedObjectHandler(m_rendering, this))
    , m_literalHandler(new LiteralCharacterHandler(this))
{
    // Filled before showControllerDocument(), which can already lay out embeds through the handler
    // that was given m_rendering. The plain images pointer is kept alive by m_images.
    m_rendering.builders = std::move(builders);
    m_rendering.images = m_images.get();
    showControllerDocument();
    setAcceptRichText(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is down, and updatePointer() would miss a
    // plain hover.
    viewport()->setMouseTracking(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, theme::pageBackground);
    colours.setColor(QPalette::Text, theme::strongText);
    setPalette(colours);

    // Both signals are needed: a bare caret can move without a selection changing, and a selection
    // can be cleared while the caret stays put.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!m_adopting)
            m_controller->takeTextCursor(textCursor());
    });
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (!m_adopting)
            m_controller->takeTextCursor(textCursor());
    });
    connect(controller, &RichTextController::documentReplaced, this, &RichTextEditor::showControllerDocument);
    connect(controller, &RichTextController::textCursorReplaced, this,
            &RichTextEditor::adoptControllerCursor);
    connect(controller, &RichTextController::readOnlyChanged, this, &RichTextEditor::followReadOnly);
    if (m_images) {
        connect(m_images.get(), &ImageStore::pictureChanged, this, [this] { viewport()->update(); });
    }
    // The connections report later changes, so the starting state is applied by hand.
    followReadOnly();
    adoptControllerCursor();
    // Typing goes into the whole note, never into the first lines shown while it loads.
    new LoadingInputHold(*this, *controller);
}

RichTextEditor::~RichTextEditor()
{
    // Typing held back while the note loads still reaches the note when the editor goes first.
    if (m_controller)
        m_controller->takeHeldInput();
}

RichTextController *RichTextEditor::controller() const
{
    return m_controller;
}

void RichTextEditor::setSpaceShortcuts(QList<SpaceShortcut> shortcuts)
{
    m_shortcuts = std::move(shortcuts);
}

void RichTextEditor::setFileDropHandler(FileDropHandler handler)
{
    m_fileDropHandler = std::move(handler);
}

QString RichTextEditor::plainTextWithBuilders() const
{
    return builderPlainText(m_controller->document(), m_rendering.builders);
}

void RichTextEditor::showControllerDocument()
{
    // The whole of a note replacing its first lines keeps what the reader sees where it is.
    const bool sameNote = m_controller->isCompletingLoad();
    // Read from the old layout, so it must come before setDocument().
    const int topPosition = sameNote ? cursorForPosition(firstLineInView()).position() : 0;
    const int scrolled = verticalScrollBar()->value();
    // These are positions in the outgoing text. Clearing them also ends a resize drag in progress:
    // the release finds resizing at -1 and writes no size.
    m_rendering.hovered = -1;
    m_rendering.resizing = -1;
    m_pressedEmbed = -1;
    // The handlers go in first: a shown editor lays a new document out as soon as it has it, and an
    // embed laid out without its handler keeps no height (a picture would overlap the lines above).
    QAbstractTextDocumentLayout *layout = m_controller->textDocument()->documentLayout();
    layout->registerHandler(EmbedObject, m_embedHandler);
    layout->registerHandler(LiteralCharacterObject, m_literalHandler);
    // setDocument() gives the widget a new cursor at position 0; unguarded, its signals could
    // overwrite the controller's selection.
    m_adopting = true;
    setDocument(m_controller->textDocument());
    m_adopting = false;
    if (sameNote) {
        QTextCursor top(document());
        top.setPosition(topPosition);
        cursorRect(top); // lays the note out down to there, so the scroll range reaches it
        verticalScrollBar()->setValue(scrolled);
    }
}

void RichTextEditor::followReadOnly()
{
    // Read-only keeps the caret and keyboard selection, unlike QTextEdit::setReadOnly.
    setTextInteractionFlags(m_controller->isReadOnly()
                                ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                : Qt::TextEditorInteraction);
    viewport()->setCursor(Qt::IBeamCursor);
}

void RichTextEditor::adoptControllerCursor()
{
    m_adopting = true;
    setTextCursor(m_controller->textCursor());
    m_adopting = false;
}

QPointF RichTextEditor::scrollOffset() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The view's top left, or below it the first line while the document's top margin is in view: for a
// point above every line the layout looks through all of them, one by one, for the line that holds it.
QPoint RichTextEditor::firstLineInView() const
{
    // With a margin of 4 and no scroll this gives y = 4; scrolled by 10 it is -6, which becomes 0.
    // Rounding up keeps the point from landing just above the first line.
    const qreal marginInView = document()->documentMargin() - scrollOffset().y();
    return QPoint(0, std::max(0, int(std::ceil(marginInView))));
}

QPointF RichTextEditor::documentPoint(const QPoint &viewportPoint) const
{
    return QPointF(viewportPoint) + scrollOffset();
}

// Computed from the present layout, so the result goes stale on a scroll, edit or relayout. A line
// not laid out yet also gives an empty rectangle, which contains no point, and embedAt() relies on
// that.
QRectF RichTextEditor::embedRect(int position) const
{
    QTextDocument *text = document();
    const QTextCharFormat format = formatAt(text, position);
    if (format.objectType() != EmbedObject)
        return {};
    const QTextBlock block = text->findBlock(position);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return {};
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return {};
    const QSizeF size = m_embedHandler->intrinsicSize(text, position, format);
    const QPointF origin = layout->position();
    const qreal x = line.cursorToX(position - block.position());
    // The embed stands on the baseline. With the block at y 100, the line at 0 within it, ascent
    // 80 and height 60, top is 120; scrolled by 50, that is 70 in the viewport.
    const qreal top = origin.y() + line.y() + line.ascent() - size.height();
    return QRectF(QPointF(origin.x() + x, top) - scrollOffset(), size);
}

// hitTest() returns a gap between characters. For an embed at position 7 the left half gives 7 and
// the right half 8, so hit - 1 and hit are both tried. FuzzyHit also answers for points beside the
// text, which the rectangle test rejects.
int RichTextEditor::embedAt(const QPoint &point) const
{
    const int hit = document()->documentLayout()->hitTest(documentPoint(point), Qt::FuzzyHit);
    for (int position : {hit - 1, hit}) {
        if (embedRect(position).contains(point))
            return position;
    }
    return -1;
}

QRectF RichTextEditor::checkboxRect(int position) const
{
    const QRectF box = LineDecorations::checkboxRect(document()->findBlock(position));
    return box.isEmpty() ? box : box.translated(-scrollOffset());
}

QPoint RichTextEditor::selectionStartPoint() const
{
    // A copy, so collapsing it below leaves the widget's selection alone. selectionStart() is the
    // lower end even for a backwards selection.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return viewport()->mapToGlobal(cursorRect(cursor).topLeft());
    cursor.setPosition(cursor.selectionStart());
    return viewport()->mapToGlobal(cursorRect(cursor).bottomLeft());
}

// The order of checks matters: list leaving comes before the line break, which would otherwise
// take Enter on an empty item. A branch that handles a key accepts the event and returns, so the
// key isn't typed as well.
void RichTextEditor::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        const bool outdent = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (!m_controller->isReadOnly()) {
            if (outdent)
                m_controller->outdentSelection();
            else
                m_controller->indentSelection(1);
        }
        event->accept();
        return;
    }
    if (m_controller->isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // The keypad bit is masked out so that the keypad's Enter works like Return. With Shift held,
    // Enter skips this and the line break below and goes to QTextEdit.
    if (!(event->modifiers() & ~Qt::KeypadModifier) && leaveListByKey(event->key())) {
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && plain && handleSpace(*m_controller, m_shortcuts)) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Takes a start and a length: a selection from 5 to 9 passes 5 and 4, a bare caret passes
        // length 0.
        m_controller->insertLineBreak(m_controller->selectionStart(),
                                      m_controller->selectionEnd() - m_controller->selectionStart());
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const QString key = event->key() == Qt::Key_B && !shift   ? QStringLiteral("bold")
                            : event->key() == Qt::Key_I && !shift ? QStringLiteral("italic")
                            : event->key() == Qt::Key_U && !shift ? QStringLiteral("underline")
                            : event->key() == Qt::Key_S && shift  ? QStringLiteral("strike")
                                                                  : QString();
        if (!key.isEmpty()) {
            toggleInline(key);
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

// Undoes one step per press; false lets keyPressEvent() go on with the key. The test for an empty
// line compares with 1 because QTextBlock::length() counts the block separator.
bool RichTextEditor::leaveListByKey(int key)
{
    if (!m_controller->isCollapsed())
        return false;
    const QTextBlock line = m_controller->textCursor().block();
    const QJsonObject attributes = line.blockFormat().property(LineAttributesProperty).toJsonObject();
    const bool listed = attributes.contains(QStringLiteral("list"));
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter on an empty item ends the list (a nested one steps out a level first), so a list at the
    // end of a note can be left.
    if (enter && listed && line.length() == 1) {
        m_controller->outdentSelection();
        return true;
    }
    // Backspace at the start of a line takes its bullet away first, then its indent, before it
    // joins the line above.
    if (key == Qt::Key_Backspace && m_controller->selectionStart() == line.position()) {
        // A bulleted line at indent level 1 loses its bullet on the first press and its indent on
        // the second; the third goes on to QTextEdit.
        if (listed) {
            m_controller->formatSelection(QStringLiteral("list"), QJsonValue());
            return true;
        }
        if (indentLevel(attributes) > 0) {
            m_controller->indentSelection(-1);
            return true;
        }
    }
    return false;
}

// A null value removes the format, true sets it.
void RichTextEditor::toggleInline(const QString &key)
{
    const bool has = m_controller->selectionStyle().contains(key);
    m_controller->formatSelection(key, has ? QJsonValue() : QJsonValue(true));
}

// Returns whether a tick box was hit, not whether it changed: in a read-only note the press is
// still consumed. cursorForPosition() picks the nearest line even for a point beside it, so the
// rectangle decides.
bool RichTextEditor::toggleCheckbox(const QPoint &point)
{
    const QTextBlock block = cursorForPosition(point).block();
    if (!checkboxRect(block.position()).contains(point))
        return false;
    if (m_controller->isReadOnly())
        return true;
    const QString list = block.blockFormat()
                             .property(LineAttributesProperty)
                             .toJsonObject()
                             .value(QStringLiteral("list"))
                             .toString();
    // Addresses the clicked line by its start, leaving the selection out of it. A list value other
    // than checked becomes checked.
    m_controller->formatText(block.position(), 0, QStringLiteral("list"),
                             list == QLatin1String("checked") ? QStringLiteral("unchecked")
                                                              : QStringLiteral("checked"));
    return true;
}

bool RichTextEditor::startResize(const QPoint &point)
{
    const int position = embedAt(point);
    if (position < 0 || m_controller->isReadOnly())
        return false;
    const QRectF box = embedRect(position);
    const EmbedView view = m_rendering.view(*document(), position, formatAt(document(), position));
    const EmbedBuilder *builder = m_rendering.builder(view);
    if (!builder || !builder->resizeHandle(box, view).contains(point))
        return false;
    // A value of 0 or more switches mouseMoveEvent() and mouseReleaseEvent() into resize mode.
    // dragSize starts at the present size, so a release without a move writes that size back.
    m_rendering.resizing = position;
    m_rendering.dragSize = box.size();
    m_dragStart = point;
    m_dragStartSize = box.size();
    m_dragImage = view.embed.text();
    viewport()->setCursor(Qt::SizeFDiagCursor);
    return true;
}

void RichTextEditor::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A tick box wins over a resize handle. Both keep the press from QTextEdit, so no text
        // selection begins under the drag.
        if (toggleCheckbox(point) || startResize(point)) {
            event->accept();
            return;
        }
        m_pressedEmbed = embedAt(point);
    }
    QTextEdit::mousePressEvent(event);
}

void RichTextEditor::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_rendering.resizing >= 0) {
        // Measured from where the drag began, so a size limited by the builder doesn't drift. From
        // 300 x 200, a pointer 40 right and 10 down asks for 340 x 210.
        const QPoint moved = point - m_dragStart;
        const QSizeF wanted(m_dragStartSize.width() + moved.x(), m_dragStartSize.height() + moved.y());
        const EmbedView view =
            m_rendering.view(*document(), m_rendering.resizing, formatAt(document(), m_rendering.resizing));
        const EmbedBuilder *builder = m_rendering.builder(view);
        m_rendering.dragSize = builder ? builder->dragSize(wanted) : m_dragStartSize;
        // Makes the layout ask for this character's size again, so the surrounding text follows
        // the drag.
        document()->markContentsDirty(m_rendering.resizing, 1);
        viewport()->update();
        event->accept();
        return;
    }
    updatePointer(point);
    QTextEdit::mouseMoveEvent(event);
}

void RichTextEditor::updatePointer(const QPoint &point)
{
    const int position = embedAt(point);
    if (position != m_rendering.hovered) {
        m_rendering.hovered = position;
        viewport()->update();
    }
    Qt::CursorShape shape = Qt::IBeamCursor;
    if (position >= 0) {
        const EmbedView view = m_rendering.view(*document(), position, formatAt(document(), position));
        const EmbedBuilder *builder = m_rendering.builder(view);
        // A resize handle outranks tapping, and the open hand then shows over the whole embed, not
        // just the handle.
        if (builder && !builder->resizeHandle(embedRect(position), view).isEmpty())
            shape = Qt::OpenHandCursor;
        else if (builder && builder->isTappable())
            shape = Qt::PointingHandCursor;
    }
    viewport()->setCursor(shape);
}

void RichTextEditor::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_rendering.resizing >= 0) {
        // Size and view are taken while resizing still names the embed; it is cleared before
        // _updateImageSize() edits the document, so the edit runs outside resize mode.
        const QSizeF size = m_rendering.dragSize;
        const EmbedView view =
            m_rendering.view(*document(), m_rendering.resizing, formatAt(document(), m_rendering.resizing));
        if (const EmbedBuilder *builder = m_rendering.builder(view))
            builder->resized(view, size);
        document()->markContentsDirty(m_rendering.resizing, 1);
        m_rendering.resizing = -1;
        _updateImageSize(m_dragImage, size);
        updatePointer(point);
        event->accept();
        Q_EMIT pointerReleased();
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
    // Read and cleared together, so a press counts for one release. Dragging out a selection that
    // starts and ends on the embed is no tap, hence the selection test after the base call.
    const int pressed = std::exchange(m_pressedEmbed, -1);
    if (event->button() == Qt::LeftButton && pressed >= 0 && embedAt(point) == pressed &&
        !textCursor().hasSelection()) {
        const EmbedView view = m_rendering.view(*document(), pressed, formatAt(document(), pressed));
        if (const EmbedBuilder *builder = m_rendering.builder(view))
            builder->tap(view.embed);
    }
    Q_EMIT pointerReleased();
}

void RichTextEditor::leaveEvent(QEvent *event)
{
    // No move event follows once the pointer has left, so the hover would otherwise stay set.
    if (m_rendering.hovered >= 0) {
        m_rendering.hovered = -1;
        viewport()->update();
    }
    QTextEdit::leaveEvent(event);
}

void RichTextEditor::_updateImageSize(const QString &image, QSizeF size)
{
    // Finds the image by its text in the controller's model, not by the drag's position. If it is
    // missing, nothing is written and no save is requested.
    const std::optional<qsizetype> position = m_controller->document().imagePosition(image);
    if (!position) {
        printWarning(QStringLiteral("이미지를 찾지 못했습니다."));
        return;
    }
    const int at = int(*position);
    m_controller->replaceEmbed(
        at, 1, document::Embed::image(image),
        {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}}, at);
    Q_EMIT saveRequested();
}

void RichTextEditor::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const QPointF offset = scrollOffset();
    // From here the painter works in document coordinates. With 300 scrolled off and a viewport
    // 600 high, the rectangle passed on covers y 300 to 900.
    painter.translate(-offset);
    QTextBlock first = cursorForPosition(firstLineInView()).block();
    if (first.previous().isValid())
        first = first.previous();
    LineDecorations::paint(painter, first, QRectF(offset, QSizeF(viewport()->size())));
}

bool RichTextEditor::isFileDrop(const QMimeData *data) const
{
    if (!m_fileDropHandler || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    // One local file is enough: when a web link comes along with it, the handler receives both
    // URLs.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

void RichTextEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (isFileDrop(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void RichTextEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (isFileDrop(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void RichTextEditor::dropEvent(QDropEvent *event)
{
    // Comes first so that the drop position is measured in the whole note, not in the lines shown
    // during loading.
    m_controller->finishLoading();
    if (isFileDrop(event->mimeData())) {
        event->acceptProposedAction();
        // The files go where they were dropped, not where the caret happened to be.
        const int at = cursorForPosition(event->position().toPoint()).position();
        // The caret moves before the handler runs, so a handler that inserts at the selection puts
        // the files there.
        m_controller->updateSelection(at, at);
        m_fileDropHandler(event->mimeData()->urls());
        return;
    }
    QTextEdit::dropEvent(event);
}

bool RichTextEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

// QTextEdit calls this for pastes and dropped text. Passing on plain text keeps foreign formatting
// out, and the controller makes the edit.
void RichTextEditor::insertFromMimeData(const QMimeData *source)
{
    if (m_controller->isReadOnly() || !source->hasText())
        return;
    m_controller->insertTextAtSelection(source->text());
}

} // namespace hl::richtext

#include "moc_rich_text_editor.cpp"
