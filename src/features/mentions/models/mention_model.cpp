/*
 * Converts a mention between its JSON row and the struct. Both directions use the same ten column
 * names, so a renamed or added column has to change in both.
 */
#include "features/mentions/models/mention_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonValue>

namespace hl {

MentionModel MentionModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("mention"));
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new field goes at the same place in both.
    return MentionModel{
        .id = reader.text(u"id"),
        .commentId = reader.text(u"comment_id"),
        .fromUserId = reader.text(u"from_user_id"),
        .toUserId = reader.text(u"to_user_id"),
        .boardId = reader.text(u"board_id"),
        .createdAt = reader.dateTime(u"created_at"),
        .isRead = reader.flag(u"is_read"),
        .isAnonymous = reader.flag(u"is_anonymous"),
        .anonymousName = reader.optionalText(u"anonymous_name"),
        .content = reader.text(u"content"),
    };
}

QJsonObject MentionModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("comment_id"), commentId},
        {QStringLiteral("from_user_id"), fromUserId},
        {QStringLiteral("to_user_id"), toUserId},
        {QStringLiteral("board_id"), boardId},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
        {QStringLiteral("is_read"), isRead},
        {QStringLiteral("is_anonymous"), isAnonymous},
        {QStringLiteral("anonymous_name"),
         anonymousName ? QJsonValue(*anonymousName) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("content"), content},
    };
}

} // namespace hl
