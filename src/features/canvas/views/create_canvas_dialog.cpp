/*
 * Builds a modal title prompt. The field and m_title start with the same text, and each edit is
 * copied into m_title, so pressing Create at once hands over "New Drawing".
 */
#include "features/canvas/views/create_canvas_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

CreateCanvasDialog::CreateCanvasDialog(std::function<void(const QString &)> onCreate, QWidget *parent)
    : QDialog(parent), m_onCreate(std::move(onCreate)), m_title(QStringLiteral("New Drawing"))
{
    setModal(true);
    setWindowTitle(QStringLiteral("Create New Drawing"));
    auto *layout = new QVBoxLayout(this);
    m_field = new QLineEdit(m_title, this);
    m_field->setPlaceholderText(QStringLiteral("Drawing Title"));
    m_field->setMinimumWidth(280);
    layout->addWidget(m_field);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { m_title = text; });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *createButton = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
    // Makes Enter in the title field press Create.
    createButton->setDefault(true);
    layout->addWidget(buttons);
    // The buttons are wired one by one, not through the box's accepted() signal, so that create()
    // runs the callback before the dialog closes.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(createButton, &QPushButton::clicked, this, &CreateCanvasDialog::create);
    m_field->setFocus();
}

void CreateCanvasDialog::create()
{
    // Calling an empty std::function throws, so a dialog without a callback just closes.
    if (m_onCreate)
        m_onCreate(m_title);
    accept();
}

} // namespace hl

#include "moc_create_canvas_dialog.cpp"
