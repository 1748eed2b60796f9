/*
 * Shows one profile as a row that can be ticked but doesn't decide its own state. `chosen` is
 * fixed at construction, and a tap on the row or on the box ends in toggleRequested(). The
 * receiver changes the choice and makes a new row to show it.
 */
#include "features/spaces/views/member_hit_row.h"

#include "features/spaces/views/space_avatar.h"
#include "ui/theme_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace hl {

MemberHitRow::MemberHitRow(const UserProfileModel &profile, bool chosen,
                           std::shared_ptr<richtext::ImageStore> images, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_avatar(new SpaceAvatar(std::move(images), 32, this))
    , m_check(new QCheckBox(this))
{
    setObjectName(QStringLiteral("memberHit"));
    setCursor(Qt::PointingHandCursor);
    // The letter is the fallback for a missing picture: "mina" gives "M", an empty name "?".
    m_avatar->setPerson(profile.userName.isEmpty() ? QStringLiteral("?") : profile.userName.left(1).toUpper(),
                        SpaceAvatar::pictureUrlOf(profile));
    auto *name = new QLabel(profile.userName, this);
    auto *email = new QLabel(profile.email, this);
    email->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 11px;"), {theme::secondaryText}));
    m_check->setChecked(chosen);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(name);
    texts->addWidget(email);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_avatar);
    row->addLayout(texts, 1);
    row->addWidget(m_check);
    // The box shows the choice; the dialog decides it and draws the row again.
    connect(m_check, &QCheckBox::clicked, this, [this] {
        // By the time clicked arrives the box has already flipped itself, so this flips it back.
        // setChecked() doesn't emit clicked, so the slot isn't entered again.
        m_check->setChecked(!m_check->isChecked());
        Q_EMIT toggleRequested();
    });
}

QString MemberHitRow::avatarText() const
{
    return m_avatar->letter();
}

void MemberHitRow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The widget that was pressed also gets the release when the pointer has left it, so a press
    // dragged off the row is dropped here. The check box handles its own clicks, so one tap asks
    // once.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT toggleRequested();
}

} // namespace hl

#include "moc_member_hit_row.cpp"
