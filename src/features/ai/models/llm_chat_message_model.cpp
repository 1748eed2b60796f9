/*
 * Maps chat messages between JSON rows and the struct, with JsonRow checking the columns on
 * reading. The two directions differ on purpose of the row: fromJson() also takes the id and
 * creation time, which toJson() leaves to the backend.
 */
#include "features/ai/models/llm_chat_message_model.h"

#include "base/json/json_row.h"

#include <QJsonValue>

namespace hl {

namespace {

QJsonValue nullableList(const std::optional<QJsonArray> &list)
{
    // An explicit null keeps the column in the written object, and a list that is present but
    // empty stays distinct from none.
    return list ? QJsonValue(*list) : QJsonValue(QJsonValue::Null);
}

} // namespace

LlmChatMessageModel LlmChatMessageModel::fromJson(const QJsonObject &row)
{
    const JsonRow reader(row, QStringLiteral("chat_messages row"));
    LlmChatMessageModel message;
    message.id = reader.optionalId(u"id");
    message.chatId = reader.id(u"chat_id");
    message.userId = reader.id(u"user_id");
    message.role = reader.text(u"role");
    message.content = reader.text(u"content");
    message.referencedUrls = reader.optionalList(u"referenced_urls");
    message.searchResultUrls = reader.optionalList(u"search_result_urls");
    message.referencedNotes = reader.optionalList(u"referenced_notes");
    // Required in a row although the field is optional: it is empty just in records that were not
    // read from one.
    message.createdAt = reader.dateTime(u"created_at");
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
