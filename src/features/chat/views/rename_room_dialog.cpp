/*
 * Asks for a new room name and runs the caller's save function with it. Typing updates m_title,
 * the save button starts the save() coroutine, and the dialog closes itself once that succeeds.
 * After a failure it stays open with the button enabled again, so the user can retry.
 */
#include "features/chat/views/rename_room_dialog.h"

#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

const QString RenameRoomDialog::renameFailedText = QStringLiteral("채팅방 이름을 변경하지 못했습니다.");

RenameRoomDialog::RenameRoomDialog(const QString &currentTitle, Save save, QWidget *parent)
    : QDialog(parent)
    , m_title(currentTitle)
    , m_save(std::move(save))
    , m_field(new QLineEdit(this))
    , m_saveButton(new QPushButton(QStringLiteral("저장"), this))
{
    setWindowTitle(QStringLiteral("대화창 이름 변경"));
    setObjectName(QStringLiteral("renameRoomDialog"));
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#renameRoomDialog { background: %1; } QLabel { color: %3; }"
                                         "QLineEdit { color: %3; background: transparent; border: none;"
                                         " border-bottom: 1px solid %2; padding: 4px; }"),
                          {theme::darkSurface, theme::faintText, theme::textOnDark}));
    auto *title = new QLabel(QStringLiteral("대화창 이름 변경"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    m_field->setPlaceholderText(QStringLiteral("새 이름을 입력하세요"));
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_saveButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(m_field);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    // The field starts empty and m_title with the current title, so saving without typing passes
    // the current title on. textEdited reports the user's edits, not text set by code.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_title = text; });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        spawn(this, this->save(), QStringLiteral("Error renaming chat room: "), renameFailedText);
    });
}

QCoro::Task<void> RenameRoomDialog::save()
{
    // The dialog may be deleted while the save waits, so members are touched afterwards only if
    // this is still set.
    const QPointer<RenameRoomDialog> self(this);
    // Disabled during the wait, so a second click cannot start another save.
    m_saveButton->setEnabled(false);
    try {
        co_await m_save(m_title);
    } catch (...) {
        if (self)
            m_saveButton->setEnabled(true);
        // Passed on to spawn(), which was given the failure text.
        throw;
    }
    if (self)
        accept();
}

} // namespace hl

#include "moc_rename_room_dialog.cpp"
