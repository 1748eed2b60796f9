#include "features/ai/models/llm_chat_message_model.h"

#include "features/ai/models/row_reading.h"

#include <QJsonValue>

namespace hl {

namespace {

QJsonValue nullableList(const std::optional<QJsonArray> &list)
{
    return list ? QJsonValue(*list) : QJsonValue(QJsonValue::Null);
}

} // namespace

LlmChatMessageModel LlmChatMessageModel::fromJson(const QJsonObject &row)
{
    LlmChatMessageModel message;
    message.id = ai::optionalIdText(row, QStringLiteral("id"));
    message.chatId = ai::idText(row, QStringLiteral("chat_id"));
    message.userId = ai::idText(row, QStringLiteral("user_id"));
    message.role = ai::requiredText(row, QStringLiteral("role"));
    message.content = ai::requiredText(row, QStringLiteral("content"));
    message.referencedUrls = ai::optionalList(row, QStringLiteral("referenced_urls"));
    message.searchResultUrls = ai::optionalList(row, QStringLiteral("search_result_urls"));
    message.referencedNotes = ai::optionalList(row, QStringLiteral("referenced_notes"));
    message.createdAt = ai::requiredDateTime(row, QStringLiteral("created_at"));
    return message;
}

QJsonObject LlmChatMessageModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("chat_id"), chatId},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("role"), role},
        {QStringLiteral("content"), content},
        {QStringLiteral("referenced_urls"), nullableList(referencedUrls)},
        {QStringLiteral("search_result_urls"), nullableList(searchResultUrls)},
        {QStringLiteral("referenced_notes"), nullableList(referencedNotes)},
    };
}

} // namespace hl
