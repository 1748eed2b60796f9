/*
 * Builds a dialog that shows a title, a fixed warning and the proposed code, with one button to
 * decline and one to accept. The buttons only set the dialog's result; writing or running the code
 * is left to the caller that waits for it.
 */
#include "features/automation/views/assistant_confirm_dialog.h"

#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

AssistantConfirmDialog::AssistantConfirmDialog(const AssistantConfirmation &confirmation, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("assistantConfirmDialog"));
    setWindowTitle(QStringLiteral("AI Assistant"));
    // The rules are tied to the object name set above, so the two must change together. The
    // colours fill %1 to %5 in list order.
    setStyleSheet(theme::styleSheet(
        QStringLiteral(
            "#assistantConfirmDialog { background: %1; } #assistantConfirmDialog QLabel { color: %2; }"
            " QPlainTextEdit { background: %3; color: %4; border: 1px solid %5; }"),
        {theme::darkDialog, theme::textOnDark, theme::codeBackground, theme::codeText, theme::editorBorder}));

    auto *title = new QLabel(confirmation.title, this);
    title->setObjectName(QStringLiteral("confirmTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    // Says in Korean that an AI wrote the code, that it should be read before going on, and that
    // cell code runs on this computer with the user's permissions.
    auto *note = new QLabel(QStringLiteral("아래 코드는 AI가 작성했습니다. 계속하기 전에 꼭 읽어 보세요. "
                                           "셀의 코드는 이 컴퓨터에서 사용자의 권한으로 실행됩니다."),
                            this);
    note->setWordWrap(true);

    auto *code = new QPlainTextEdit(confirmation.code, this);
    code->setObjectName(QStringLiteral("confirmCode"));
    code->setReadOnly(true);
    // Long lines scroll sideways, so every line break on view is one that the code really has.
    code->setLineWrapMode(QPlainTextEdit::NoWrap);
    code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    code->setMinimumSize(460, 180);

    auto *decline = new QPushButton(QStringLiteral("취소"), this);
    decline->setObjectName(QStringLiteral("declineAction"));
    auto *accept = new QPushButton(confirmation.acceptText, this);
    accept->setObjectName(QStringLiteral("acceptAction"));
    // Enter alone must not run code: nothing is the default button.
    decline->setAutoDefault(false);
    accept->setAutoDefault(false);
    connect(decline, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(decline);
    buttons->addWidget(accept);
    auto *column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(note);
    // The stretch gives the code view the extra height when the dialog grows.
    column->addWidget(code, 1);
    column->addLayout(buttons);
}

} // namespace hl

#include "moc_assistant_confirm_dialog.cpp"
