/*
 * Collects a question and emits it through submitted(). The field's send request and the send
 * button both end in submit(), which lets the text through only while m_sendAllowed is set. Edits
 * of the field and changes of that flag both run refreshSend(), which keeps the button's state in
 * step. The mode toggles hold no state of their own: a click only emits a signal, and their look
 * changes when the owner calls setModes().
 */
#include "features/chat/views/chat_input_box.h"

#include "features/ai/views/chat_icon.h"
#include "features/chat/views/chat_text_field.h"
#include "features/chat/views/soft_shadow.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

QToolButton *modeToggle(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// While a mode is on, the tooltip names the ordinary chat mode instead of the mode itself. The
// "modeOn" property carries the state, since the button is not checkable.
void showMode(QToolButton *button, ChatIcon icon, bool on, const QString &modeName)
{
    button->setIcon(chatIcon(icon, on ? theme::modeToggleOn : theme::modeToggleOff));
    button->setToolTip(on ? QStringLiteral("일반 대화 모드") : modeName);
    button->setProperty("modeOn", on);
}

} // namespace

ChatInputBox::ChatInputBox(QWidget *parent)
    : QFrame(parent)
    , m_field(new ChatTextField(this))
    , m_web(modeToggle(this))
    , m_notes(modeToggle(this))
    , m_spaces(modeToggle(this))
    , m_send(new QToolButton(this))
{
    setObjectName(QStringLiteral("chatInputBox"));
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#chatInputBox { background: %1; border-radius: 20px; }"
                       "#chatInputBox QPlainTextEdit { background: transparent; font-size: 15px; }"),
        {theme::softBackground}));
    if (parent)
        new SoftShadow(this, 20, 12, QPoint(0, 2), theme::shadowShade(40));

    m_send->setIcon(chatIcon(ChatIcon::ArrowUp, theme::textOnDark));
    m_send->setIconSize(QSize(18, 18));
    // A side of 32 with the 16-pixel radius below makes the button a circle.
    m_send->setFixedSize(32, 32);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(
        theme::styleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; border: none; }"
                                         "QToolButton:disabled { background: %2; }"),
                          {theme::nightSurface, theme::strongBorder}));

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(16);
    tools->addWidget(m_web);
    tools->addWidget(m_notes);
    tools->addWidget(m_spaces);
    tools->addStretch(1);
    tools->addWidget(m_send);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 10);
    layout->setSpacing(6);
    layout->addWidget(m_field);
    layout->addLayout(tools);

    // The toggles are created without icons or tooltips, so this first call supplies them.
    setModes(false, false, false);
    connect(m_web, &QToolButton::clicked, this, &ChatInputBox::webToggled);
    connect(m_notes, &QToolButton::clicked, this, &ChatInputBox::noteToggled);
    connect(m_spaces, &QToolButton::clicked, this, &ChatInputBox::spaceToggled);
    connect(m_field, &ChatTextField::sendRequested, this, &ChatInputBox::submit);
    connect(m_field, &QPlainTextEdit::textChanged, this, &ChatInputBox::refreshSend);
    connect(m_send, &QToolButton::clicked, this, [this] { submit(m_field->toPlainText()); });
    // The field has not changed yet, so no signal has set the button; this disables it for the
    // empty field.
    refreshSend();
}

void ChatInputBox::setModes(bool web, bool notes, bool spaces)
{
    showMode(m_web, ChatIcon::Globe, web, QStringLiteral("웹 검색 모드"));
    showMode(m_notes, ChatIcon::Book, notes, QStringLiteral("노트 검색 모드"));
    showMode(m_spaces, ChatIcon::Spaces, spaces, QStringLiteral("Space 검색 모드"));
}

void ChatInputBox::setSendAllowed(bool allowed)
{
    m_sendAllowed = allowed;
    refreshSend();
}

void ChatInputBox::clearText()
{
    // Clearing emits textChanged, so the send button is disabled without a further call.
    m_field->clear();
}

void ChatInputBox::setText(const QString &text)
{
    m_field->setPlainText(text);
    // Replacing the text leaves the cursor at the start; it is moved to the end so that the user
    // can go on typing there.
    QTextCursor cursor = m_field->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_field->setTextCursor(cursor);
}

// A field holding nothing but blanks counts as empty and is overwritten.
void ChatInputBox::restoreText(const QString &text)
{
    if (m_field->toPlainText().trimmed().isEmpty())
        setText(text);
}

QString ChatInputBox::text() const
{
    return m_field->toPlainText();
}

void ChatInputBox::focusInput()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

// Needs both the owner's permission and at least one character that isn't blank, so three spaces
// leave the button disabled.
void ChatInputBox::refreshSend()
{
    m_send->setEnabled(m_sendAllowed && !m_field->toPlainText().trimmed().isEmpty());
}

// The text goes out untrimmed and the field keeps it; emptying the field after a question is
// accepted is up to the receiver, through clearText().
void ChatInputBox::submit(const QString &text)
{
    // Enter hands on a text of blanks too; only an answer on its way holds it back.
    if (m_sendAllowed)
        Q_EMIT submitted(text);
}

} // namespace hl

#include "moc_chat_input_box.cpp"
