#include "features/chat/views/chat_text_field.h"

#include "base/log/console.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace hl {

namespace {

constexpr int maxLines = 5;

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return; // the main Enter key only
}

} // namespace

ChatTextField::ChatTextField(QWidget *parent) : QPlainTextEdit(parent)
{
    setPlaceholderText(QStringLiteral("메시지를 입력하세요"));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fitLines(); });
    fitLines();
}

void ChatTextField::fitLines()
{
    const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 1, maxLines);
    setFixedHeight(heightForLines(lines));
    // The field grows with its text up to its last line; only a longer text scrolls. Below that a
    // scroll bar would only say that a line's fallback glyphs stand a pixel taller than its font.
    setVerticalScrollBarPolicy(lines < maxLines ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

int ChatTextField::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + margins.top() +
           margins.bottom() + 2;
}

QSize ChatTextField::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), height()};
}

QSize ChatTextField::minimumSizeHint() const
{
    return {50, heightForLines(1)};
}

void ChatTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat() && isEnter(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Shift)
        m_isShiftPressed = true;
    else if (isEnter(event))
        m_isEnterPressed = true;

    if (isEnter(event)) {
        event->accept();
        if (m_isShiftPressed || (event->modifiers() & Qt::ShiftModifier)) {
            printLine(QStringLiteral("Shift + Enter pressed"));
            // The break goes at the end of the text, wherever the cursor was.
            QTextCursor cursor(document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("\n"));
            setTextCursor(cursor);
            ensureCursorVisible();
        } else {
            Q_EMIT sendRequested(toPlainText());
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ChatTextField::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat()) {
        m_isShiftPressed = false;
        m_isEnterPressed = false;
    }
    QPlainTextEdit::keyReleaseEvent(event);
}

} // namespace hl

#include "moc_chat_text_field.cpp"
