#pragma once

#include "support/llm_fakes/fake_http_server.h"
#include "support/llm_fakes/recorded_request.h"
#include "support/llm_fakes/stream_writer.h"
#include "support/web_chat_fake/web_chat_script.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace hl::test {

// The web-search chat service on loopback: POST /chat answers the script as a chunked
// "text/event-stream" body; any other method or path gets 404. Every request is recorded.
//
//     FakeWebChatServer server;
//     server.setScript(WebChatScript().text("Hel").text("lo").done());
//     ChatService service(server.baseUrl());
class FakeWebChatServer
{
public:
    FakeWebChatServer();
    FakeWebChatServer(const FakeWebChatServer &) = delete;
    FakeWebChatServer &operator=(const FakeWebChatServer &) = delete;

    // Scheme and host, no path, as the client is configured.
    QUrl baseUrl() const;

    // Used for every following request until replaced. The default script sends an empty body.
    void setScript(WebChatScript script) { m_script = std::move(script); }

    QList<RecordedRequest> requests() const { return m_server.requests(); }
    RecordedRequest lastRequest() const { return m_server.requests().value(m_server.requests().size() - 1); }

    // Lets every held stream go on.
    void releaseHold();
    // True once a client dropped a streamed answer's connection before the fake had finished it.
    bool clientDisconnected() const { return m_clientDisconnected; }

private:
    void handle(const RecordedRequest &request, QTcpSocket *socket);

    FakeHttpServer m_server;
    WebChatScript m_script;
    QObject m_context;
    QList<QPointer<StreamWriter>> m_writers;
    bool m_clientDisconnected = false;
};

} // namespace hl::test
