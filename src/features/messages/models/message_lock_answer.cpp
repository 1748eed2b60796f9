#include "features/messages/models/message_lock_answer.h"

#include "base/error/app_exception.h"

#include <QJsonObject>

namespace hl {

MessageLockAnswer MessageLockAnswer::fromJson(const QJsonValue &answer)
{
    const QJsonObject object = answer.toObject();
    const QString status = object.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("ok"))
        return {Status::Ok};
    if (status == QLatin1String("wrong"))
        return {Status::Wrong, object.value(QStringLiteral("attempts_left")).toInt()};
    if (status == QLatin1String("limited"))
        return {Status::Limited, 0, object.value(QStringLiteral("retry_after")).toInt()};
    throw AppException(QStringLiteral("The message lock gave an answer that cannot be read."));
}

bool isPinText(const QString &pin)
{
    if (pin.isEmpty() || pin.size() > 12)
        return false;
    for (const QChar c : pin) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace hl
