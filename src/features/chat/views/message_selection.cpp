/*
 * Lets one mouse drag select across several separate text widgets, labels and text edits alike,
 * and copies the result as one string. An event filter on the watched widgets notes where a press
 * lands; moves within that text are left to the widget, and once the pointer reaches another text
 * the filter sets every text's selection itself. The texts are fetched anew for each press, drag
 * step and copy, in an order that must run from top to bottom, since hit testing and the copied
 * text depend on it.
 */
#include "features/chat/views/message_selection.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace hl {

namespace {

QTextEdit *selectionEdit(QWidget *text)
{
    return qobject_cast<QTextEdit *>(text);
}

// The widget that gets the mouse events of a text: a text edit's viewport, or the label itself.
QWidget *selectionMouseTarget(QWidget *text)
{
    if (QTextEdit *edit = selectionEdit(text))
        return edit->viewport();
    return text;
}

// The end position of a text. characterCount() includes the final paragraph separator, so an empty
// document counts 1 and gives 0 here.
int selectionLength(QWidget *text)
{
    if (QTextEdit *edit = selectionEdit(text))
        return edit->document()->characterCount() - 1;
    if (auto *label = qobject_cast<QLabel *>(text))
        return int(label->text().size());
    return 0;
}

// The character position under a global point, clamped to the text.
int selectionPositionAt(QWidget *text, QPoint global)
{
    if (QTextEdit *edit = selectionEdit(text))
        return edit->cursorForPosition(edit->viewport()->mapFromGlobal(global)).position();
    auto *label = qobject_cast<QLabel *>(text);
    if (!label)
        return 0;
    // A label keeps its layout to itself; one laid out alike answers where the point falls.
    const int margin = label->margin();
    const QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    QTextDocument layout;
    // The document's default margin would shift each hit away from where the label draws its text.
    layout.setDocumentMargin(0);
    layout.setDefaultFont(label->font());
    QTextOption option(label->alignment());
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setDefaultTextOption(option);
    layout.setPlainText(label->text());
    layout.setTextWidth(area.width());
    const int position =
        layout.documentLayout()->hitTest(label->mapFromGlobal(global) - area.topLeft(), Qt::FuzzyHit);
    // When no position is hit, a point above the text area maps to the start and any other to the
    // end.
    return position < 0 ? (label->mapFromGlobal(global).y() < area.top() ? 0 : selectionLength(text))
                        : position;
}

// `from` stays the anchor and `to` may lie before it. A label takes a start and a length instead,
// so 7 to 3 becomes start 3, length 4.
void selectRange(QWidget *text, int from, int to)
{
    if (QTextEdit *edit = selectionEdit(text)) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    } else if (auto *label = qobject_cast<QLabel *>(text)) {
        label->setSelection(std::min(from, to), std::abs(to - from));
    }
}

QString selectedPart(QWidget *text)
{
    if (QTextEdit *edit = selectionEdit(text))
        return edit->textCursor().selection().toPlainText();
    if (auto *label = qobject_cast<QLabel *>(text))
        return label->selectedText();
    return {};
}

} // namespace

MessageSelection::MessageSelection(QWidget *content, std::function<QList<QWidget *>()> texts, QObject *parent)
    : QObject(parent), m_content(content), m_texts(std::move(texts))
{
}

// A text edit gets its mouse events on the viewport but key presses on itself, so both need the
// filter; a label is its own target and gets it once.
void MessageSelection::watch(QWidget *text)
{
    text->installEventFilter(this);
    if (QWidget *target = selectionMouseTarget(text); target != text)
        target->installEventFilter(this);
}

bool MessageSelection::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto &mouse = static_cast<const QMouseEvent &>(*event);
        if (mouse.button() != Qt::LeftButton)
            break;
        // Only noted here: the press still goes on to the widget, which starts its own selection.
        for (QWidget *text : m_texts()) {
            if (selectionMouseTarget(text) == watched) {
                press(text, mouse);
                break;
            }
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging)
            return drag(static_cast<const QMouseEvent &>(*event));
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent &>(*event).button() == Qt::LeftButton)
            m_dragging = false;
        break;
    case QEvent::KeyPress:
        // A selection inside a single text is left to that widget's own copy handling.
        if (m_spansTexts && static_cast<const QKeyEvent &>(*event).matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(selectedText());
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void MessageSelection::press(QWidget *text, const QMouseEvent &event)
{
    // Clears what an earlier drag left in the other texts; the pressed one resets its own
    // selection.
    for (QWidget *other : m_texts()) {
        if (other != text && !selectedPart(other).isEmpty())
            selectRange(other, 0, 0);
    }
    m_anchorText = text;
    m_anchorPosition = selectionPositionAt(text, event.globalPosition().toPoint());
    m_dragging = true;
    m_spansTexts = false;
}

bool MessageSelection::drag(const QMouseEvent &event)
{
    const QList<QWidget *> texts = m_texts();
    // The anchor is kept as a widget, not an index, because items added in front shift the
    // indexes. It gives -1 once the text has left the list.
    const int anchor = int(texts.indexOf(m_anchorText.data()));
    const QPoint global = event.globalPosition().toPoint();
    const int current = textIndexAt(texts, global);
    if (anchor < 0 || current < 0)
        return false;
    // When a drag comes back to the anchor from another text, this one move is still handled
    // below, to clear the other texts and reselect the anchor; later moves there go to the widget
    // again.
    if (current == anchor && !m_spansTexts)
        return false; // within one text, the text selects on its own
    m_spansTexts = current != anchor;
    const int first = std::min(anchor, current);
    const int last = std::max(anchor, current);
    // Dragging down from text 1 to text 3 selects 1 from the anchor to its end, all of 2, and 3
    // from its start to the pointer. Dragging up from 3 to 1 selects 3 back to its start and 1
    // from its end back to the pointer.
    for (int i = 0; i < texts.size(); ++i) {
        QWidget *text = texts.at(i);
        const int length = selectionLength(text);
        if (i == anchor && i == current)
            selectRange(text, m_anchorPosition, selectionPositionAt(text, global));
        else if (i == anchor)
            selectRange(text, m_anchorPosition, anchor < current ? length : 0);
        else if (i == current)
            selectRange(text, anchor < current ? 0 : length, selectionPositionAt(text, global));
        else if (i > first && i < last)
            selectRange(text, 0, length);
        else if (!selectedPart(text).isEmpty())
            selectRange(text, 0, 0);
    }
    return true;
}

// Picks the last visible text whose top is at or above the point, so a gap between two texts
// belongs to the upper one; -1 when none is visible.
int MessageSelection::textIndexAt(const QList<QWidget *> &texts, QPoint global) const
{
    const int y = m_content->mapFromGlobal(global).y();
    int found = -1;
    for (int i = 0; i < texts.size(); ++i) {
        QWidget *text = texts.at(i);
        if (!text->isVisible())
            continue;
        // Above the first text, the drag reaches into the first.
        if (found >= 0 && text->mapTo(m_content, QPoint(0, 0)).y() > y)
            break;
        found = i;
    }
    return found;
}

// Joins the parts in list order, so dragging upwards copies the same order as dragging downwards.
QString MessageSelection::selectedText() const
{
    QStringList parts;
    for (QWidget *text : m_texts()) {
        const QString part = selectedPart(text);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u'\n');
}

} // namespace hl
