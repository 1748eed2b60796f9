/*
 * Builds one sidebar row as a framed widget: a leading check box or icon, the shortened title and,
 * for a recent room, a trailing options button. The kind decides which of these children exist, so
 * the check box and button pointers stay null in the other kinds. A left click released inside the
 * frame and a click on the check box both end in the tapped signal.
 */
#include "features/chat/views/chat_room_tile.h"

#include "features/ai/views/chat_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace hl {

ChatRoomTile::ChatRoomTile(const LlmChatModel &room, Kind kind, bool ticked, QWidget *parent)
    : QFrame(parent), m_room(room)
{
    setObjectName(QStringLiteral("chatRoomTile"));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->setSpacing(8);
    auto *title = new QLabel(this);
    // The cut at 150 pixels is measured before the bold style of a ticked row is set; the tooltip
    // keeps the full title.
    title->setText(title->fontMetrics().elidedText(room.title, Qt::ElideRight, 150));
    title->setToolTip(room.title);
    QString titleStyle = QStringLiteral("color: white;");
    if (kind == Kind::Selectable) {
        m_check = new QCheckBox(this);
        m_check->setChecked(ticked);
        connect(m_check, &QCheckBox::clicked, this, &ChatRoomTile::tapped);
        layout->addWidget(m_check);
        if (ticked) {
            setStyleSheet(
                QStringLiteral("#chatRoomTile { background: rgba(33,150,243,40); border-radius: 6px; }"));
            titleStyle = QStringLiteral("color: #81D4FA; font-weight: 600;");
        }
    } else {
        auto *icon = new QLabel(this);
        icon->setPixmap(kind == Kind::Saved
                            ? chatIcon(ChatIcon::Star, QColor(0xFF, 0xC1, 0x07)).pixmap(14, 14)
                            : chatIcon(ChatIcon::Chat, Qt::white).pixmap(14, 14));
        layout->addWidget(icon);
    }
    title->setStyleSheet(titleStyle);
    layout->addWidget(title, 1);
    if (kind == Kind::Recent) {
        m_more = new QToolButton(this);
        m_more->setAutoRaise(true);
        m_more->setIcon(chatIcon(ChatIcon::More, Qt::white));
        m_more->setIconSize(QSize(16, 16));
        connect(m_more, &QToolButton::pressed, this, &ChatRoomTile::optionsPressed);
        layout->addWidget(m_more);
    }
}

void ChatRoomTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the tile and released outside is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

} // namespace hl
