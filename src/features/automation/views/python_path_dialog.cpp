/*
 * Asks for a path in one line of text, starting from the path handed in. Both buttons only close
 * the dialog, as accepted or rejected, and the caller reads path() afterwards. The text is neither
 * trimmed nor checked here.
 */
#include "features/automation/views/python_path_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

PythonPathDialog::PythonPathDialog(const QString &initialPath, QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(initialPath, this))
{
    setObjectName(QStringLiteral("pythonPathDialog"));
    setWindowTitle(QStringLiteral("Set Python Path"));
    m_field->setObjectName(QStringLiteral("pythonPath"));
    m_field->setPlaceholderText(QStringLiteral("Enter Python path"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Set Python Path"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(title);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
}

// Gives the field's current text however the dialog was closed, so a caller must look at the
// dialog's result first to tell OK from Cancel.
QString PythonPathDialog::path() const
{
    return m_field->text();
}

} // namespace hl

#include "moc_python_path_dialog.cpp"
