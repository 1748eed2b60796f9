#include "features/calendar/views/person_avatar.h"

#include "ui/theme_colors.h"

#include <QPainter>
#include <QPixmap>

namespace hl {

QIcon personAvatar(const UserProfileModel &user, int diameter)
{
    QPixmap face(diameter, diameter);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::blue);
    painter.drawEllipse(face.rect());
    painter.setPen(theme::pageBackground);
    QFont font = painter.font();
    font.setPixelSize(diameter / 2);
    painter.setFont(font);
    painter.drawText(face.rect(), Qt::AlignCenter, user.userName.left(1).toUpper());
    return QIcon(face);
}

QString personLine(const UserProfileModel &user)
{
    QString line = user.userName;
    if (user.realName && !user.realName->isEmpty())
        line += QStringLiteral("  /") + *user.realName;
    return line + QStringLiteral("  /") + user.email;
}

} // namespace hl
