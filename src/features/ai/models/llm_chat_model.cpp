#include "features/ai/models/llm_chat_model.h"

#include "base/time/iso_date_time_writer.h"
#include "features/ai/models/row_reading.h"

namespace hl {

LlmChatModel LlmChatModel::fromJson(const QJsonObject &row)
{
    LlmChatModel room;
    room.id = ai::optionalIdText(row, QStringLiteral("id"));
    room.userId = ai::requiredText(row, QStringLiteral("user_id"));
    room.title = ai::requiredText(row, QStringLiteral("title"));
    room.createdAt = ai::requiredDateTime(row, QStringLiteral("created_at"));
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
