/*
 * Builds a modal-style list from a fixed set of ids, entirely in the constructor. Each non-empty
 * id becomes a SpacePersonRow that receives the container and fills itself in from there, so the
 * dialog handles no profile data. The rows sit in a plain widget inside a scroll area, whose
 * height is set once from the row count and the parent's window. Nothing here reacts to later
 * changes in the membership.
 */
#include "features/spaces/views/space_members_dialog.h"

#include "features/spaces/views/space_person_row.h"
#include "ui/theme_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

constexpr int rowHeight = 44;

} // namespace

SpaceMembersDialog::SpaceMembersDialog(ProviderContainer &providers, const QStringList &memberIds,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("spaceMembersDialog"));
    setFixedWidth(400);
    const QString heading = QStringLiteral("멤버 목록 (%1명)").arg(memberIds.size());
    setWindowTitle(heading);

    auto *title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("membersTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("membersClose"));
    close->setFlat(true);
    close->setToolTip(QStringLiteral("닫기"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addWidget(close);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme::lightGrey.name()));

    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it and its rows.
    auto *rows = new QWidget;
    auto *rowLayout = new QVBoxLayout(rows);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(10);
    for (const QString &id : memberIds) {
        if (!id.isEmpty()) {
            auto *row = new SpacePersonRow(providers, id, SpacePersonRow::Role::Member, rows);
            row->setFixedHeight(rowHeight);
            rowLayout->addWidget(row);
        }
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("membersList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows);
    const int windowHeight = parent ? parent->window()->height() : 800;
    // Rows are an avatar high; the list grows with them until it scrolls.
    const int rowsHeight = int(rowLayout->count()) * (rowHeight + rowLayout->spacing()) + 8;
    // The 8 above is the layout's top and bottom margin of 4 each. With an 800 high window the
    // limit is 320: five rows need 5 * 54 + 8 = 278 and fit, six need 332 and scroll.
    scroll->setFixedHeight(std::min(rowsHeight, windowHeight * 4 / 10));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(divider);
    layout->addWidget(scroll);
}

} // namespace hl

#include "moc_space_members_dialog.cpp"
