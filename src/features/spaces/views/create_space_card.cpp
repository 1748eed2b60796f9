/*
 * Draws the fixed-size tile that starts the creation of a space and emits tapped() when the left
 * button is released inside it. It holds no state and leaves the creation to whoever is connected.
 */
#include "features/spaces/views/create_space_card.h"

#include "ui/theme_style.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace hl {

CreateSpaceCard::CreateSpaceCard(QWidget *parent) : QFrame(parent)
{
    // Must stay equal to the "#createSpaceCard" selector below, or the tile loses its background
    // and dashed border.
    setObjectName(QStringLiteral("createSpaceCard"));
    setFixedSize(180, 160);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#createSpaceCard { background: %1; border: 1px dashed %2; "
                                         "border-radius: 10px; }"),
                          {theme::panelBackground, theme::strongBorder}));
    auto *plus = new QLabel(QStringLiteral("+"), this);
    plus->setStyleSheet(
        theme::styleSheet(QStringLiteral("font-size: 28px; color: %1;"), {theme::secondaryText}));
    auto *title = new QLabel(QStringLiteral("공간 만들기"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    auto *hint = new QLabel(QStringLiteral("소소를 생성하고\n다른 사람을 초대하세요."), this);
    hint->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 11px;"), {theme::secondaryText}));
    // Centres the two lines within the label; the layout's alignment only places the label as a
    // whole.
    hint->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    // Together with the stretch at the end this keeps the labels in the middle of the height.
    column->addStretch();
    column->addWidget(plus, 0, Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignCenter);
    column->addWidget(hint, 0, Qt::AlignCenter);
    column->addStretch();
}

void CreateSpaceCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The tile spans x 0 to 179 and y 0 to 159, so a release at x = 180 emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace hl

#include "moc_create_space_card.cpp"
