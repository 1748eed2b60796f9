/*
 * Builds a modal dialog that asks for one name and shows a message while the field is blank. The
 * constructor lays out the widgets and wires them: cancelling rejects the dialog, confirming only
 * emits the text, and each edit runs showBlankError again. Nothing here accepts the dialog, so
 * confirming leaves it open.
 */
#include "features/notes/views/tree_name_dialog.h"

#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

TreeNameDialog::TreeNameDialog(const Texts &texts, const QString &initial, QWidget *parent)
    : QDialog(parent), m_blankError(texts.blankError)
{
    setModal(true);
    setWindowTitle(texts.title);
    setObjectName(QStringLiteral("treeNameDialog"));
    setMinimumWidth(340);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto *title = new QLabel(texts.title, this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    layout->addWidget(title);

    m_field = new QLineEdit(initial, this);
    m_field->setPlaceholderText(texts.hint);
    // Passing 0 on would make the field take no character at all, so without a limit Qt's own
    // default stays.
    if (texts.maxLength > 0)
        m_field->setMaxLength(texts.maxLength);
    layout->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::dangerText}));
    m_error->setVisible(false);
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    m_confirm = new QPushButton(texts.confirm, this);
    m_confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text goes out as typed, untrimmed.
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT confirmed(m_field->text()); });
    connect(m_field, &QLineEdit::textChanged, this, &TreeNameDialog::showBlankError);
    // The initial text was set before the connection above, so a field that starts blank would
    // show no message until its first edit.
    showBlankError();
    m_field->selectAll();
    m_field->setFocus();
}

void TreeNameDialog::showBlankError()
{
    // Spaces alone count as blank; an empty message turns the check off.
    const bool blank = !m_blankError.isEmpty() && m_field->text().trimmed().isEmpty();
    m_error->setText(m_blankError);
    m_error->setVisible(blank);
}

} // namespace hl

#include "moc_tree_name_dialog.cpp"
