/*
 * Asks whether to sign out and reports the answer only as the dialog's result: Yes accepts, cancel
 * and closing reject. It signs nobody out itself; MainNavigation does that on the accepted signal.
 */
#include "features/shell/views/sign_out_dialog.h"

#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

SignOutDialog::SignOutDialog(QWidget *parent)
    : QDialog(parent)
    , m_cancel(new QPushButton(QStringLiteral("cancel")))
    , m_yes(new QPushButton(QStringLiteral("Yes")))
{
    setObjectName(QStringLiteral("signOutDialog"));
    // The caller opens a new dialog each time and keeps no pointer, so it must free itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("로그아웃 하시겠습니까?"));
    // The numbers are positions in the colour list, not the order of use: QLabel takes the third
    // colour, the buttons the second.
    setStyleSheet(
        theme::styleSheet(QStringLiteral("QDialog#signOutDialog { background: %1; }"
                                         "QLabel { color: %3; }"
                                         "QPushButton { color: %2; background: transparent; border: none;"
                                         " padding: 6px 12px; }"),
                          {theme::darkSurface, theme::link, theme::textOnDark}));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    auto *title = new QLabel(QStringLiteral("로그아웃 하시겠습니까?"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addSpacing(10);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    for (QPushButton *button : {m_cancel, m_yes}) {
        button->setCursor(Qt::PointingHandCursor);
        actions->addWidget(button);
    }
    // Joining the dialog's layout makes the dialog the parent of both buttons, which were created
    // without one.
    layout->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace hl

#include "moc_sign_out_dialog.cpp"
