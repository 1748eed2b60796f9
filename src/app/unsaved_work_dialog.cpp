/*
 * Asks whether to quit although some content could not be saved, and turns the answer into a bool.
 * The constructor wires the two buttons to reject and accept; askToQuit creates the dialog, waits
 * for its result code and compares it with Accepted.
 */
#include "app/unsaved_work_dialog.h"

#include "ui/await_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

const QString UnsavedWorkDialog::questionText =
    QStringLiteral("저장하지 못한 내용이 있어요. 그래도 종료할까요?");

UnsavedWorkDialog::UnsavedWorkDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("unsavedWorkDialog"));
    setWindowTitle(QStringLiteral("종료"));
    setMinimumWidth(320);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->setSpacing(16);
    auto *question = new QLabel(questionText, this);
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    layout->addWidget(question);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *stay = new QPushButton(QStringLiteral("계속 편집"), this);
    stay->setObjectName(QStringLiteral("stayButton"));
    auto *quit = new QPushButton(QStringLiteral("그래도 종료"), this);
    quit->setObjectName(QStringLiteral("quitButton"));
    // Both buttons get the same treatment in one loop; the order of the list is also their order
    // from left to right.
    for (QPushButton *button : {stay, quit}) {
        button->setFlat(true);
        // Enter must not throw the typing away by accident.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Staying shares reject() with the Escape key, so both give Rejected and askToQuit answers
    // false.
    connect(stay, &QPushButton::clicked, this, &QDialog::reject);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> UnsavedWorkDialog::askToQuit(QWidget *parent)
{
    auto *dialog = new UnsavedWorkDialog(parent);
    // The dialog deletes itself once closed, so after the await only the integer result is used,
    // not the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await awaitDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace hl

#include "moc_unsaved_work_dialog.cpp"
