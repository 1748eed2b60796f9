#include "features/messages/models/message_model.h"

#include "base/error/app_exception.h"
#include "base/time/iso_date_time_parser.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonValue>

namespace hl {

namespace {

QString requiredText(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (!value.isString())
        throw AppException(QStringLiteral("A message has no text ") + key + QStringLiteral("."));
    return value.toString();
}

std::optional<QDateTime> optionalTime(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const std::optional<QDateTime> time =
        value.isString() ? tryParseIsoDateTime(value.toString()) : std::nullopt;
    if (!time)
        throw AppException(QStringLiteral("A message has an unreadable ") + key + QStringLiteral("."));
    return time;
}

std::optional<qint64> optionalId(const QJsonObject &row)
{
    const QJsonValue value = row.value(QStringLiteral("id"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number != qint64(number))
        throw AppException(QStringLiteral("A message has an id that is not a whole number."));
    return qint64(number);
}

QJsonValue timeValue(const std::optional<QDateTime> &time)
{
    return time ? QJsonValue(toIsoLocal(*time)) : QJsonValue(QJsonValue::Null);
}

} // namespace

MessageModel MessageModel::fromJson(const QJsonObject &row)
{
    MessageModel message;
    message.id = optionalId(row);
    message.chatRoomId = requiredText(row, QStringLiteral("chat_room_id"));
    message.senderId = requiredText(row, QStringLiteral("sender_id"));
    message.content = requiredText(row, QStringLiteral("content"));
    message.createdAt = optionalTime(row, QStringLiteral("created_at"));
    message.updatedAt = optionalTime(row, QStringLiteral("updated_at"));
    return message;
}

QJsonObject MessageModel::toJson() const
{
    return {
        {QStringLiteral("chat_room_id"), chatRoomId},
        {QStringLiteral("sender_id"), senderId},
        {QStringLiteral("content"), content},
        {QStringLiteral("created_at"), timeValue(createdAt)},
        {QStringLiteral("updated_at"), timeValue(updatedAt)},
    };
}

} // namespace hl
