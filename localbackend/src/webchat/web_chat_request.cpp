/*
 * Reads a chat request from a JSON body through one table of member names and target fields,
 * accepting all of them or nothing. A new required member needs only a field and a row in the
 * table.
 */
#include "webchat/web_chat_request.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hl::localbackend {

std::optional<WebChatRequest> WebChatRequest::fromBody(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    WebChatRequest request;
    const std::pair<const char *, QString *> members[] = {
        {"chat_id", &request.chatId},    {"user_id", &request.userId},       {"message", &request.message},
        {"provider", &request.provider}, {"model_name", &request.modelName}, {"api_key", &request.apiKey}};
    for (const auto &[key, target] : members) {
        const QJsonValue value = object.value(QLatin1String(key));
        // Trimming serves the blank check only: "   " refuses the whole body, while " hi " is
        // stored with its spaces.
        if (!value.isString() || value.toString().trimmed().isEmpty())
            return std::nullopt;
        *target = value.toString();
    }
    return request;
}

} // namespace hl::localbackend
