/*
 * Keeps a plain text field as tall as its text and turns Enter into a signal. A change of the
 * document runs fitLines(), which fixes the height, and sizeHint() reports that height to the
 * layout.
 */
#include "features/board/views/comment_text_field.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextDocument>

#include <algorithm>

namespace hl {

namespace {

constexpr int mostLinesShown = 4;

} // namespace

CommentTextField::CommentTextField(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &CommentTextField::fitLines);
    fitLines();
}

// An empty field counts as one line. Two lines give a height of two without a scroll bar; seven
// are cut to four, and from four on the bar may appear.
void CommentTextField::fitLines()
{
    // A plain text document's layout counts its size in lines.
    const int lines =
        std::clamp(int(document()->documentLayout()->documentSize().height()), 1, mostLinesShown);
    setFixedHeight(heightForLines(lines));
    setVerticalScrollBarPolicy(lines < mostLinesShown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

int CommentTextField::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + margins.top() +
           margins.bottom();
}

QSize CommentTextField::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), height()};
}

QSize CommentTextField::minimumSizeHint() const
{
    return {50, heightForLines(1)};
}

// Enter never reaches the base class, which would insert a line break before the text is sent.
void CommentTextField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->modifiers() & Qt::ShiftModifier) {
        // insertPlainText() changes even a read-only field, so the check is made here.
        if (!isReadOnly())
            insertPlainText(QStringLiteral("\n"));
        return;
    }
    // Holding the key down sends once, not once per repeat.
    if (!event->isAutoRepeat())
        Q_EMIT sendRequested();
}

} // namespace hl

#include "moc_comment_text_field.cpp"
