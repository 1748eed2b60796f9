#include "features/spaces/views/create_space_card.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace hl {

CreateSpaceCard::CreateSpaceCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("createSpaceCard"));
    setFixedSize(180, 160);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#createSpaceCard { background: #FAFAFA; border: 1px dashed #BDBDBD; "
                                 "border-radius: 10px; }"));
    auto *plus = new QLabel(QStringLiteral("+"), this);
    plus->setStyleSheet(QStringLiteral("font-size: 28px; color: #757575;"));
    auto *title = new QLabel(QStringLiteral("공간 만들기"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    auto *hint = new QLabel(QStringLiteral("소소를 생성하고\n다른 사람을 초대하세요."), this);
    hint->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
    hint->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(plus, 0, Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignCenter);
    column->addWidget(hint, 0, Qt::AlignCenter);
    column->addStretch();
}

void CreateSpaceCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace hl
