#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace hl::localbackend {

// One question to the web-search chat service: the room, the asking user, the question and the
// model to answer it with, with the key the request carries for that model.
struct WebChatRequest
{
    QString chatId;
    QString userId;
    QString message;
    QString provider;
    QString modelName;
    QString apiKey;

    // Reads the JSON body; none when it is no object or a member is missing, empty or no text.
    static std::optional<WebChatRequest> fromBody(const QByteArray &body);
};

} // namespace hl::localbackend
