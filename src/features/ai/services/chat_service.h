#pragma once

#include "base/state/provider.h"
#include "features/ai/models/streamed_response_data.h"

#include <QPointer>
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
    // `providers` is where the signed-in session is found when a request names no access token.
    explicit ChatService(QUrl baseUrl, ProviderContainer *providers = nullptr);

    // The address the configuration gives: the first of these that is set and is an http(s) URL wins:
    // the variable HL_WEB_CHAT_BASE_URL in the process environment or the app's `.env`, the QSettings
    // key "webChat/baseUrl". There is no default host: unset, every request fails with a message
    // naming the variable.
    static QUrl configuredBaseUrl();

    QUrl baseUrl() const { return m_baseUrl; }

    // Nothing is sent until the stream is first awaited. An unknown display name or an empty key ends
    // the stream with AppException before any request; a failed request, a status other than success
    // or a body that is not UTF-8 prints "Error in ChatService: …" and ends it with the error. Bad
    // events never end it: they come as error items. A body that ends without "data: [DONE]" gets one
    // last error item saying the answer is incomplete. Dropping the stream aborts the request.
    // The request carries `accessToken` as its bearer token (by default the signed-in session's of
    // the backend client of the service's providers, if any): the service stores the exchange in the
    // room only for its owner.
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
    QPointer<ProviderContainer> m_providers;
};

// Where the chat screens find the service: ChatService::configuredBaseUrl(), unless a container
// overrides it (tests point it at a loopback fake).
extern const Provider<QUrl> webChatBaseUrlProvider;

} // namespace hl
