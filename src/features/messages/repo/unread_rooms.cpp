#include "features/messages/repo/unread_rooms.h"

#include "base/error/app_exception.h"
#include "base/time/iso_date_time_parser.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

namespace hl {

namespace {

QDateTime roomTime(const QJsonValue &value, const QString &what)
{
    if (!value.isString())
        throw AppException(QStringLiteral("A chat room has no ") + what + QStringLiteral("."));
    return parseIsoDateTime(value.toString());
}

} // namespace

bool hasUnreadRoom(const QJsonArray &rooms, const QString &userId)
{
    for (const QJsonValue &value : rooms) {
        const QJsonObject room = value.toObject();
        const QDateTime lastRead = roomTime(
            room.value(QStringLiteral("last_read_at")).toObject().value(userId), QStringLiteral("read time"));
        const QDateTime lastMessage =
            roomTime(room.value(QStringLiteral("last_message_time")), QStringLiteral("message time"));
        if (lastRead < lastMessage)
            return true;
    }
    return false;
}

} // namespace hl
