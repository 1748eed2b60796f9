/*
 * Builds a small dark modal dialog with one text field and two buttons, and wraps it in a
 * coroutine that resumes with the text entered. ask() creates the dialog, copies the text out when
 * it is accepted and awaits its end. The confirm button leads through confirm(), which accepts
 * only a field with text in it, while cancelling or closing leaves the result unset.
 */
#include "features/board/views/anonymous_name_dialog.h"

#include "ui/await_dialog.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace hl {
namespace {

// The selectors go by object name, so the names set in the constructor must match them. Three
// colours fill five places: %2 serves the title, the typed text and the underline of the focused
// field.
QString darkDialogStyleSheet()
{
    return theme::styleSheet(
        QStringLiteral("QDialog#anonymousNameDialog { background-color: %1; }"
                       "QLabel#anonymousNameTitle { color: %2; }"
                       "QLineEdit#anonymousNameField { color: %2; background: transparent;"
                       "  border: none; border-bottom: 1px solid %3; padding: 4px 0px; }"
                       "QLineEdit#anonymousNameField:focus { border-bottom: 1px solid %2; }"),
        {theme::darkSurface, theme::textOnDark, theme::underlineOnDark});
}

} // namespace

AnonymousNameDialog::AnonymousNameDialog(QWidget *parent) : QDialog(parent), m_nameField(new QLineEdit(this))
{
    setObjectName(QStringLiteral("anonymousNameDialog"));
    setWindowTitle(QStringLiteral("익명 이름 설정"));
    setModal(true);
    setMinimumWidth(320);
    setStyleSheet(darkDialogStyleSheet());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->setSpacing(16);

    auto *title = new QLabel(QStringLiteral("익명 이름 설정"), this);
    title->setObjectName(QStringLiteral("anonymousNameTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    layout->addWidget(title);

    m_nameField->setObjectName(QStringLiteral("anonymousNameField"));
    m_nameField->setPlaceholderText(QStringLiteral("사용할 이름을 입력하세요"));
    // The style sheet sets only the colour of typed text; the hint gets its own through the
    // palette.
    QPalette fieldPalette = m_nameField->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, theme::hintOnDark);
    m_nameField->setPalette(fieldPalette);
    layout->addWidget(m_nameField);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setObjectName(QStringLiteral("confirmButton"));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused one then takes
    // Enter for itself. Without this, Enter would cancel while the cancel button has the focus.
    for (QPushButton *button : {cancel, ok}) {
        button->setFlat(true);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Enter confirms, as "확인" does (an empty name keeps the dialog open).
    ok->setDefault(true);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &AnonymousNameDialog::confirm);
}

QString AnonymousNameDialog::name() const
{
    return m_nameField->text();
}

// Stands between the button and accept(): returning early sends no accepted signal, so the dialog
// stays open and ask() stays suspended.
void AnonymousNameDialog::confirm()
{
    if (m_nameField->text().isEmpty())
        return;
    accept();
}

QCoro::Task<std::optional<QString>> AnonymousNameDialog::ask(QWidget *parent)
{
    // The dialog deletes itself on closing, so this pointer must not be used after the await.
    auto *dialog = new AnonymousNameDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Taken when accepted: by the time the caller resumes, the dialog may already be deleted.
    auto chosen = std::make_shared<std::optional<QString>>();
    // The result is shared between the lambda and the coroutine, so it does not depend on the
    // dialog's life. With the dialog as context, the connection ends when the dialog does.
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] { *chosen = dialog->name(); });
    co_await awaitDialog(dialog);
    co_return *chosen;
}

} // namespace hl

#include "moc_anonymous_name_dialog.cpp"
