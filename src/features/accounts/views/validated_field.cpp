/*
 * Stacks a caption, a line edit and an error line in one widget, where the two labels take up room
 * only while they hold text. setCaption() and setError() tie each label's visibility to its text,
 * and error() reads the message back from the label, which is its one store. The labels and the
 * edit are children of the widget and are deleted with it.
 */
#include "features/accounts/views/validated_field.h"

#include "ui/theme_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hl {

ValidatedField::ValidatedField(const QString &hint, QWidget *parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_edit(new QLineEdit(this)), m_error(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_caption->setObjectName(QStringLiteral("fieldCaption"));
    m_caption->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::secondaryText}));
    // Both labels start hidden, so the field is just the edit until a caption or message is set.
    m_caption->hide();
    layout->addWidget(m_caption);

    m_edit->setPlaceholderText(hint);
    // Bullets for obscured text, whatever the style's own mask character is.
    m_edit->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    layout->addWidget(m_edit);

    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::dangerText}));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
}

QString ValidatedField::text() const
{
    return m_edit->text();
}

void ValidatedField::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void ValidatedField::setObscured(bool obscured)
{
    // Only the display changes: text() returns the typed characters in either mode.
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

void ValidatedField::setError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString ValidatedField::error() const
{
    return m_error->text();
}

} // namespace hl

#include "moc_validated_field.cpp"
