/*
 * Lays out one item as an icon, two lines of text and, if allowed, a remove button. The row holds
 * no link to the item it stands for: it only emits removeRequested(), and the receiver has to know
 * which item is meant and take the row away.
 */
#include "features/spaces/views/pending_content_row.h"

#include "features/spaces/views/elided_line.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

PendingContentRow::PendingContentRow(const QString &icon, const QString &title, const QString &subtitle,
                                     bool removable, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pendingContentRow"));
    // The id selector keeps the border on the row itself; without it the labels inside would
    // inherit the border too.
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#pendingContentRow { border: 1px solid %1; border-radius: 8px; }"),
                          {theme::quietFill}));
    auto *iconLabel = new QLabel(icon, this);
    iconLabel->setStyleSheet(QStringLiteral("font-size: 20px;"));
    auto *titleLabel = new ElidedLine(title, this);
    titleLabel->setObjectName(QStringLiteral("pendingContentTitle"));
    auto *subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("pendingContentSubtitle"));
    subtitleLabel->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::secondaryText}));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    auto *row = new QHBoxLayout(this);
    row->addWidget(iconLabel);
    // The texts get all the spare width, and the title is cut to fit it rather than pushing the
    // button out.
    row->addLayout(texts, 1);
    // Decided once, here: a row whose item becomes fixed or removable later has to be built again.
    if (removable) {
        auto *remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("pendingContentRemove"));
        remove->setText(QStringLiteral("✕"));
        remove->setToolTip(QStringLiteral("삭제"));
        remove->setAutoRaise(true);
        row->addWidget(remove);
        // The signal is sent from within the button's click, so a receiver that drops the row
        // should use deleteLater().
        connect(remove, &QToolButton::clicked, this, &PendingContentRow::removeRequested);
    }
}

} // namespace hl

#include "moc_pending_content_row.cpp"
