/*
 * Turns Enter in the field and a click on the button into one submitted signal carrying the typed
 * text. Both inputs meet in submit(), which emits nothing while m_sending is set or the field is
 * empty. Submitting neither clears the field nor starts the sending state; that is left to callers
 * of clear() and setSending(). A change of text or of the sending state runs refreshButton().
 */
#include "features/messages/views/message_input_bar.h"

#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace hl {

const QString MessageInputBar::placeholder = QStringLiteral("메시지를 입력하세요");

MessageInputBar::MessageInputBar(QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_send(new QToolButton(this))
{
    setObjectName(QStringLiteral("messageInputBar"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the strip's grey would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#messageInputBar { background: %1; } QLineEdit { background: %2; border: 1px "
                       "solid %3; border-radius: 16px; padding: 6px 12px; }")
            .arg(theme::lightGrey.name(), theme::pageBackground.name(), theme::grey.name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    m_field->setObjectName(QStringLiteral("messageField"));
    m_field->setPlaceholderText(placeholder);
    layout->addWidget(m_field, 1);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setText(QStringLiteral("↑"));
    m_send->setToolTip(QStringLiteral("보내기"));
    m_send->setAutoRaise(true);
    m_send->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: %2; border-radius: 14px; "
                       "min-width: 28px; min-height: 28px; font-weight: bold; } "
                       "QToolButton:disabled { background: %3; }")
            .arg(theme::pageBackground.name(), theme::lightBlue.name(), theme::grey.name()));
    layout->addWidget(m_send);

    connect(m_field, &QLineEdit::textChanged, this, &MessageInputBar::refreshButton);
    connect(m_field, &QLineEdit::returnPressed, this, &MessageInputBar::submit);
    connect(m_send, &QToolButton::clicked, this, &MessageInputBar::submit);
    // No textChanged has fired yet, so the button of the empty field has to be hidden here.
    refreshButton();
}

QString MessageInputBar::text() const
{
    return m_field->text();
}

void MessageInputBar::clear()
{
    m_field->clear();
}

void MessageInputBar::setSending(bool sending)
{
    m_sending = sending;
    m_field->setReadOnly(sending);
    refreshButton();
}

void MessageInputBar::refreshButton()
{
    // The text is not trimmed, so a single space already shows the button and can be submitted.
    m_send->setVisible(!m_field->text().isEmpty());
    m_send->setEnabled(!m_sending);
}

void MessageInputBar::submit()
{
    // Enter does not pass through the button, so disabling the button alone would not stop a
    // second send.
    if (m_sending || m_field->text().isEmpty())
        return;
    Q_EMIT submitted(m_field->text());
}

} // namespace hl

#include "moc_message_input_bar.cpp"
