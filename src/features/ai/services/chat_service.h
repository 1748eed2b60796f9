#pragma once

#include "features/ai/models/streamed_response_data.h"

#include <QString>
#include <QUrl>

#include <optional>

#include <QCoroAsyncGenerator>

namespace hl {

// The client of the web-search chat service: one question goes out, the service's event stream of
// progress steps, answer text, sources and errors comes back as items.
class ChatService
{
public:
    // `baseUrl` is scheme and host, e.g. "https://chat.example.org"; the request goes to "/chat".
    explicit ChatService(QUrl baseUrl);

    // Where the chat screens find the service. The first of these that is set and is an http(s) URL
    // wins: setConfiguredBaseUrl() in this process (tests), the variable HL_WEB_CHAT_BASE_URL in the
    // process environment or the app's `.env`, the QSettings key "webChat/baseUrl". There is no
    // default host: unset, every request fails with a message naming the variable.
    static QUrl configuredBaseUrl();
    static void setConfiguredBaseUrl(const QUrl &url);
    static void resetConfiguredBaseUrl();

    QUrl baseUrl() const { return m_baseUrl; }

    // Nothing is sent until the stream is first awaited. An unknown display name or an empty key ends
    // the stream with AppException before any request; a failed request, a status other than success
    // or a body that is not UTF-8 prints "Error in ChatService: …" and ends it with the error. Bad
    // events never end it: they come as error items. A body that ends without "data: [DONE]" gets one
    // last error item saying the answer is incomplete. Dropping the stream aborts the request.
    // The request carries `accessToken` as its bearer token (by default the signed-in session's of
    // the app's backend client): the service stores the exchange in the room only for its owner.
    QCoro::AsyncGenerator<StreamedResponseData>
    sendMessageStream(QString apiKey, QString chatId, QString message, QString displayName, QString userId,
                      std::optional<QString> accessToken = {}) const;

private:
    // One event's text as an item; never throws.
    static StreamedResponseData _processSSEMessage(const QString &eventText);

    static QCoro::AsyncGenerator<StreamedResponseData> _answerStream(QUrl baseUrl, QString apiKey,
                                                                     QString chatId, QString message,
                                                                     QString displayName, QString userId,
                                                                     QString accessToken);

    QUrl m_baseUrl;
};

} // namespace hl
