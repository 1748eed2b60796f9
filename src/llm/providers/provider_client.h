#pragma once

#include "base/net/http_client.h"
#include "base/net/http_request.h"
#include "base/net/sse_event.h"
#include "llm/llm_exception.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>

namespace hl::llm {

// One provider account as the adapters' requests need it. Copied into every call, so a call outlives
// the adapter that started it.
struct ProviderClient
{
    QString providerName; // names the provider in error messages, e.g. "Anthropic"
    QString apiKey;       // kept only to scrub it from any text that leaves the call
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();

    // A JSON POST to `url` with the given headers besides Content-Type.
    HttpRequest jsonPost(const QUrl &url, const QJsonObject &body,
                         QList<std::pair<QByteArray, QByteArray>> headers) const;

    // `text` with the API key blanked out.
    QString scrub(QString text) const;

    LlmException refused(int status, const QByteArray &body) const;
    LlmException reportedError(const QJsonObject &errorHolder) const;
    LlmException malformed(const QString &what) const;
    LlmException unreachable(const AppException &error) const;
};

// Sends the request and reads the answer as a JSON object. Every failure is an LlmException.
QCoro::Task<QJsonObject> postForJson(ProviderClient client, HttpRequest request);

// Sends the request and yields the events of its event-stream answer as they complete. Every failure
// is an LlmException; stopping the iteration aborts the request.
QCoro::AsyncGenerator<SseEvent> postForEvents(ProviderClient client, HttpRequest request);

// The JSON object an event carries; anything else throws the provider's malformed-event error.
QJsonObject eventObject(const ProviderClient &client, const SseEvent &event);

} // namespace hl::llm
