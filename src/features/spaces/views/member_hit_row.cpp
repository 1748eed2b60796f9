#include "features/spaces/views/member_hit_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace hl {

MemberHitRow::MemberHitRow(const UserProfileModel &profile, bool chosen, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_avatar(new QLabel(
          profile.userName.isEmpty() ? QStringLiteral("?") : profile.userName.left(1).toUpper(), this))
    , m_check(new QCheckBox(this))
{
    setObjectName(QStringLiteral("memberHit"));
    setCursor(Qt::PointingHandCursor);
    m_avatar->setFixedSize(32, 32);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setStyleSheet(QStringLiteral("background: #BBDEFB; color: #0D47A1; border-radius: 16px; "
                                           "font-weight: bold;"));
    auto *name = new QLabel(profile.userName, this);
    auto *email = new QLabel(profile.email, this);
    email->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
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
        m_check->setChecked(!m_check->isChecked());
        Q_EMIT toggleRequested();
    });
}

QString MemberHitRow::avatarText() const
{
    return m_avatar->text();
}

void MemberHitRow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT toggleRequested();
}

} // namespace hl
