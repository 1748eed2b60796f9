/*
 * Maps a chat room between its table row and the struct. The creation time is written by the
 * client, while the id is read but not written.
 */
#include "features/ai/models/llm_chat_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_writer.h"

namespace hl {

LlmChatModel LlmChatModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("chats row"));
    LlmChatModel room;
    room.id = reader.optionalId(u"id");
    room.userId = reader.text(u"user_id");
    room.title = reader.text(u"title");
    room.createdAt = reader.dateTime(u"created_at");
    // Read without JsonRow: a value that is not a JSON boolean gives false here instead of an
    // exception.
    room.isSave = row.value(QStringLiteral("is_save")).toBool(false);
    return room;
}

QJsonObject LlmChatModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), toIsoLocal(createdAt)},
        {QStringLiteral("is_save"), isSave},
    };
}

} // namespace hl
